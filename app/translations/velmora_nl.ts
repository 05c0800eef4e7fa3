<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="nl" sourcelanguage="ru">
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
        <translation>Velmora is een volstrekt nutteloos programma, puur voor het esthetisch genoegen geschreven. Het kan niets behalve de tijd tonen. Ik vind het erg handig om in één oogopslag te zien „hoe laat het is” in plaats van iets in het systeemvak te ontcijferen.</translation>
    </message>
    <message>
        <source>Автор: группа Velmora</source>
        <translation>Auteur: het Velmora-team</translation>
    </message>
    <message>
        <source>Почта: не указана</source>
        <translation>E-mail: niet opgegeven</translation>
    </message>
    <message>
        <source>Сайт: не указан</source>
        <translation>Website: niet opgegeven</translation>
    </message>
    <message>
        <source>Все ясно!</source>
        <translation>Duidelijk!</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>Настройки</source>
        <translation>Instellingen</translation>
    </message>
    <message>
        <source>О программе</source>
        <translation>Over Velmora</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Afsluiten</translation>
    </message>
</context>
<context>
    <name>TForm2</name>
    <message>
        <source>Настройки</source>
        <translation>Instellingen</translation>
    </message>
    <message>
        <source>Настройки программы</source>
        <translation>Programma-instellingen</translation>
    </message>
    <message>
        <source>Размер циферблата</source>
        <translation>Grootte wijzerplaat</translation>
    </message>
    <message>
        <source>Стрелки:</source>
        <translation>Wijzers:</translation>
    </message>
    <message>
        <source>Часовые</source>
        <translation>Uren</translation>
    </message>
    <message>
        <source>Минутные</source>
        <translation>Minuten</translation>
    </message>
    <message>
        <source>Секундные</source>
        <translation>Seconden</translation>
    </message>
    <message>
        <source>Показывать секунды</source>
        <translation>Seconden tonen</translation>
    </message>
    <message>
        <source>Можно двигать часы</source>
        <translation>Klok verplaatsbaar</translation>
    </message>
    <message>
        <source>Показывать поверх всех окон</source>
        <translation>Altijd bovenop</translation>
    </message>
    <message>
        <source>AutoRun ON</source>
        <translation>Autostart aan</translation>
    </message>
    <message>
        <source>AutoRun OFF</source>
        <translation>Autostart uit</translation>
    </message>
    <message>
        <source>По умолчанию</source>
        <translation>Standaard</translation>
    </message>
    <message>
        <source>Принять</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Annuleren</translation>
    </message>
    <message>
        <source>Внешний вид</source>
        <translation>Uiterlijk</translation>
    </message>
    <message>
        <source>Часовой пояс</source>
        <translation>Tijdzone</translation>
    </message>
    <message>
        <source>Местное время</source>
        <translation>Lokale tijd</translation>
    </message>
</context>
</TS>
