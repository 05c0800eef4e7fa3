<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="ru">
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
        <translation>Velmora ist ein völlig nutzloses Programm, das ich rein zum ästhetischen Vergnügen geschrieben habe. Es kann nichts außer die Uhrzeit zeigen. Ich finde es sehr praktisch, auf einen Blick zu sehen, „wie spät es ist“, statt irgendetwas im Tray zu entziffern.</translation>
    </message>
    <message>
        <source>Автор: группа Velmora</source>
        <translation>Autor: das Velmora-Team</translation>
    </message>
    <message>
        <source>Почта: не указана</source>
        <translation>E-Mail: nicht angegeben</translation>
    </message>
    <message>
        <source>Сайт: не указан</source>
        <translation>Website: nicht angegeben</translation>
    </message>
    <message>
        <source>Все ясно!</source>
        <translation>Alles klar!</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>Настройки</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>О программе</source>
        <translation>Über Velmora</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Beenden</translation>
    </message>
</context>
<context>
    <name>TForm2</name>
    <message>
        <source>Настройки</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Настройки программы</source>
        <translation>Programmeinstellungen</translation>
    </message>
    <message>
        <source>Размер циферблата</source>
        <translation>Zifferblattgröße</translation>
    </message>
    <message>
        <source>Стрелки:</source>
        <translation>Zeiger:</translation>
    </message>
    <message>
        <source>Часовые</source>
        <translation>Stunden</translation>
    </message>
    <message>
        <source>Минутные</source>
        <translation>Minuten</translation>
    </message>
    <message>
        <source>Секундные</source>
        <translation>Sekunden</translation>
    </message>
    <message>
        <source>Показывать секунды</source>
        <translation>Sekundenzeiger zeigen</translation>
    </message>
    <message>
        <source>Можно двигать часы</source>
        <translation>Uhr verschiebbar</translation>
    </message>
    <message>
        <source>Показывать поверх всех окон</source>
        <translation>Über allen Fenstern bleiben</translation>
    </message>
    <message>
        <source>AutoRun ON</source>
        <translation>Autostart ein</translation>
    </message>
    <message>
        <source>AutoRun OFF</source>
        <translation>Autostart aus</translation>
    </message>
    <message>
        <source>По умолчанию</source>
        <translation>Standardwerte</translation>
    </message>
    <message>
        <source>Принять</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Внешний вид</source>
        <translation>Aussehen</translation>
    </message>
    <message>
        <source>Часовой пояс</source>
        <translation>Zeitzone</translation>
    </message>
    <message>
        <source>Местное время</source>
        <translation>Ortszeit</translation>
    </message>
</context>
</TS>
