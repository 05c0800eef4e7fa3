<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="cs" sourcelanguage="ru">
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
        <translation>Velmora je naprosto zbytečný program, napsaný čistě pro estetické potěšení. Neumí nic jiného než ukazovat čas. Podle mě je velmi pohodlné vidět jedním pohledem, „kolik je hodin“, místo luštění něčeho v oznamovací oblasti.</translation>
    </message>
    <message>
        <source>Автор: группа Velmora</source>
        <translation>Autor: tým Velmora</translation>
    </message>
    <message>
        <source>Почта: не указана</source>
        <translation>E-mail: neuveden</translation>
    </message>
    <message>
        <source>Сайт: не указан</source>
        <translation>Web: neuveden</translation>
    </message>
    <message>
        <source>Все ясно!</source>
        <translation>Jasně!</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>Настройки</source>
        <translation>Nastavení</translation>
    </message>
    <message>
        <source>О программе</source>
        <translation>O programu</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Ukončit</translation>
    </message>
</context>
<context>
    <name>TForm2</name>
    <message>
        <source>Настройки</source>
        <translation>Nastavení</translation>
    </message>
    <message>
        <source>Настройки программы</source>
        <translation>Nastavení programu</translation>
    </message>
    <message>
        <source>Размер циферблата</source>
        <translation>Velikost ciferníku</translation>
    </message>
    <message>
        <source>Стрелки:</source>
        <translation>Ručičky:</translation>
    </message>
    <message>
        <source>Часовые</source>
        <translation>Hodinová</translation>
    </message>
    <message>
        <source>Минутные</source>
        <translation>Minutová</translation>
    </message>
    <message>
        <source>Секундные</source>
        <translation>Sekundová</translation>
    </message>
    <message>
        <source>Показывать секунды</source>
        <translation>Zobrazit sekundy</translation>
    </message>
    <message>
        <source>Можно двигать часы</source>
        <translation>Hodiny lze posunout</translation>
    </message>
    <message>
        <source>Показывать поверх всех окон</source>
        <translation>Vždy navrchu</translation>
    </message>
    <message>
        <source>AutoRun ON</source>
        <translation>Autostart zap.</translation>
    </message>
    <message>
        <source>AutoRun OFF</source>
        <translation>Autostart vyp.</translation>
    </message>
    <message>
        <source>По умолчанию</source>
        <translation>Výchozí</translation>
    </message>
    <message>
        <source>Принять</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Zrušit</translation>
    </message>
    <message>
        <source>Внешний вид</source>
        <translation>Vzhled</translation>
    </message>
    <message>
        <source>Часовой пояс</source>
        <translation>Časové pásmo</translation>
    </message>
    <message>
        <source>Местное время</source>
        <translation>Místní čas</translation>
    </message>
</context>
</TS>
