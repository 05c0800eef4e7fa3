<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ru">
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
        <translation>Velmora is an utterly useless program that I wrote purely for the aesthetic pleasure of it. It can do nothing but show the time. To me it is very handy to see &quot;what time it is&quot; at a glance instead of peering at something in the tray.</translation>
    </message>
    <message>
        <source>Автор: группа Velmora</source>
        <translation>Author: the Velmora team</translation>
    </message>
    <message>
        <source>Почта: не указана</source>
        <translation>E-mail: not given</translation>
    </message>
    <message>
        <source>Сайт: не указан</source>
        <translation>Website: not given</translation>
    </message>
    <message>
        <source>Все ясно!</source>
        <translation>Got it!</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>Настройки</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>О программе</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Exit</translation>
    </message>
</context>
<context>
    <name>TForm2</name>
    <message>
        <source>Настройки</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Настройки программы</source>
        <translation>Program settings</translation>
    </message>
    <message>
        <source>Размер циферблата</source>
        <translation>Dial size</translation>
    </message>
    <message>
        <source>Стрелки:</source>
        <translation>Hands:</translation>
    </message>
    <message>
        <source>Часовые</source>
        <translation>Hour</translation>
    </message>
    <message>
        <source>Минутные</source>
        <translation>Minute</translation>
    </message>
    <message>
        <source>Секундные</source>
        <translation>Second</translation>
    </message>
    <message>
        <source>Показывать секунды</source>
        <translation>Show seconds</translation>
    </message>
    <message>
        <source>Можно двигать часы</source>
        <translation>Clock can be moved</translation>
    </message>
    <message>
        <source>Показывать поверх всех окон</source>
        <translation>Stay on top of all windows</translation>
    </message>
    <message>
        <source>AutoRun ON</source>
        <translation>AutoRun ON</translation>
    </message>
    <message>
        <source>AutoRun OFF</source>
        <translation>AutoRun OFF</translation>
    </message>
    <message>
        <source>По умолчанию</source>
        <translation>Defaults</translation>
    </message>
    <message>
        <source>Принять</source>
        <translation>Accept</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Внешний вид</source>
        <translation>Appearance</translation>
    </message>
    <message>
        <source>Часовой пояс</source>
        <translation>Time zone</translation>
    </message>
    <message>
        <source>Местное время</source>
        <translation>Local time</translation>
    </message>
</context>
</TS>
