<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it" sourcelanguage="ru">
<context>
    <name>TAboutBox</name>
    <message>
        <source>Velmora - абсолютно бесполезная 
программа, написаная мной для чисто 
эстетического удовольствия. Программа не 
умеет ничего кроме как показывать время. 
По мне, дык очень удобно визуально видеть 
&quot;который час&quot; вместо разглядывания 
чего-то там в tray.</source>
        <translation>Velmora è un programma del tutto inutile, scritto per puro piacere estetico. Non sa fare altro che mostrare l&apos;ora. Trovo molto comodo vedere a colpo d&apos;occhio «che ore sono» invece di decifrare qualcosa nell&apos;area di notifica.</translation>
    </message>
    <message>
        <source>Автор: группа Velmora</source>
        <translation>Autore: il team Velmora</translation>
    </message>
    <message>
        <source>Почта: не указана</source>
        <translation>Posta: non indicata</translation>
    </message>
    <message>
        <source>Сайт: не указан</source>
        <translation>Sito: non indicato</translation>
    </message>
    <message>
        <source>Все ясно!</source>
        <translation>Chiaro!</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>Настройки</source>
        <translation>Impostazioni</translation>
    </message>
    <message>
        <source>О программе</source>
        <translation>Informazioni</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Esci</translation>
    </message>
</context>
<context>
    <name>TForm2</name>
    <message>
        <source>Настройки</source>
        <translation>Impostazioni</translation>
    </message>
    <message>
        <source>Настройки программы</source>
        <translation>Impostazioni programma</translation>
    </message>
    <message>
        <source>Размер циферблата</source>
        <translation>Dimensione quadrante</translation>
    </message>
    <message>
        <source>Стрелки:</source>
        <translation>Lancette:</translation>
    </message>
    <message>
        <source>Часовые</source>
        <translation>Ore</translation>
    </message>
    <message>
        <source>Минутные</source>
        <translation>Minuti</translation>
    </message>
    <message>
        <source>Секундные</source>
        <translation>Secondi</translation>
    </message>
    <message>
        <source>Показывать секунды</source>
        <translation>Mostra i secondi</translation>
    </message>
    <message>
        <source>Можно двигать часы</source>
        <translation>Orologio spostabile</translation>
    </message>
    <message>
        <source>Показывать поверх всех окон</source>
        <translation>Sempre in primo piano</translation>
    </message>
    <message>
        <source>AutoRun ON</source>
        <translation>Avvio auto sì</translation>
    </message>
    <message>
        <source>AutoRun OFF</source>
        <translation>Avvio auto no</translation>
    </message>
    <message>
        <source>По умолчанию</source>
        <translation>Predefiniti</translation>
    </message>
    <message>
        <source>Принять</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Annulla</translation>
    </message>
    <message>
        <source>Внешний вид</source>
        <translation>Aspetto</translation>
    </message>
    <message>
        <source>Часовой пояс</source>
        <translation>Fuso orario</translation>
    </message>
    <message>
        <source>Местное время</source>
        <translation>Ora locale</translation>
    </message>
</context>
</TS>
