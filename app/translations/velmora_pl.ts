<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pl" sourcelanguage="ru">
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
        <translation>Velmora to zupełnie bezużyteczny program, napisany dla czystej przyjemności estetycznej. Nie umie nic poza pokazywaniem godziny. Moim zdaniem wygodnie jest zobaczyć jednym spojrzeniem, „która godzina”, zamiast wypatrywać czegoś w zasobniku.</translation>
    </message>
    <message>
        <source>Автор: группа Velmora</source>
        <translation>Autor: zespół Velmora</translation>
    </message>
    <message>
        <source>Почта: не указана</source>
        <translation>E-mail: nie podano</translation>
    </message>
    <message>
        <source>Сайт: не указан</source>
        <translation>Strona: nie podano</translation>
    </message>
    <message>
        <source>Все ясно!</source>
        <translation>Jasne!</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>Настройки</source>
        <translation>Ustawienia</translation>
    </message>
    <message>
        <source>О программе</source>
        <translation>O programie</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Zakończ</translation>
    </message>
</context>
<context>
    <name>TForm2</name>
    <message>
        <source>Настройки</source>
        <translation>Ustawienia</translation>
    </message>
    <message>
        <source>Настройки программы</source>
        <translation>Ustawienia programu</translation>
    </message>
    <message>
        <source>Размер циферблата</source>
        <translation>Rozmiar tarczy</translation>
    </message>
    <message>
        <source>Стрелки:</source>
        <translation>Wskazówki</translation>
    </message>
    <message>
        <source>Часовые</source>
        <translation>Godzinowa</translation>
    </message>
    <message>
        <source>Минутные</source>
        <translation>Minutowa</translation>
    </message>
    <message>
        <source>Секундные</source>
        <translation>Sekundowa</translation>
    </message>
    <message>
        <source>Показывать секунды</source>
        <translation>Pokazuj sekundy</translation>
    </message>
    <message>
        <source>Можно двигать часы</source>
        <translation>Można przesuwać</translation>
    </message>
    <message>
        <source>Показывать поверх всех окон</source>
        <translation>Zawsze na wierzchu</translation>
    </message>
    <message>
        <source>AutoRun ON</source>
        <translation>Autostart wł.</translation>
    </message>
    <message>
        <source>AutoRun OFF</source>
        <translation>Autostart wył.</translation>
    </message>
    <message>
        <source>По умолчанию</source>
        <translation>Domyślne</translation>
    </message>
    <message>
        <source>Принять</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Anuluj</translation>
    </message>
    <message>
        <source>Внешний вид</source>
        <translation>Wygląd</translation>
    </message>
    <message>
        <source>Часовой пояс</source>
        <translation>Strefa czasowa</translation>
    </message>
    <message>
        <source>Местное время</source>
        <translation>Czas lokalny</translation>
    </message>
</context>
</TS>
