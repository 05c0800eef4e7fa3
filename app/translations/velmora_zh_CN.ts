<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="ru">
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
        <translation>Velmora 是一个完全没用的程序，纯粹为了审美的乐趣而写。它除了显示时间什么也不会。我觉得一眼就能看到“现在几点”非常方便，不用去托盘里辨认什么东西。</translation>
    </message>
    <message>
        <source>Автор: группа Velmora</source>
        <translation>作者：Velmora 团队</translation>
    </message>
    <message>
        <source>Почта: не указана</source>
        <translation>邮箱：未提供</translation>
    </message>
    <message>
        <source>Сайт: не указан</source>
        <translation>网站：未提供</translation>
    </message>
    <message>
        <source>Все ясно!</source>
        <translation>明白了！</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>Настройки</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>О программе</source>
        <translation>关于</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>退出</translation>
    </message>
</context>
<context>
    <name>TForm2</name>
    <message>
        <source>Настройки</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>Настройки программы</source>
        <translation>程序设置</translation>
    </message>
    <message>
        <source>Размер циферблата</source>
        <translation>表盘大小</translation>
    </message>
    <message>
        <source>Стрелки:</source>
        <translation>指针：</translation>
    </message>
    <message>
        <source>Часовые</source>
        <translation>时针</translation>
    </message>
    <message>
        <source>Минутные</source>
        <translation>分针</translation>
    </message>
    <message>
        <source>Секундные</source>
        <translation>秒针</translation>
    </message>
    <message>
        <source>Показывать секунды</source>
        <translation>显示秒针</translation>
    </message>
    <message>
        <source>Можно двигать часы</source>
        <translation>允许移动时钟</translation>
    </message>
    <message>
        <source>Показывать поверх всех окон</source>
        <translation>总在最前</translation>
    </message>
    <message>
        <source>AutoRun ON</source>
        <translation>开机自启</translation>
    </message>
    <message>
        <source>AutoRun OFF</source>
        <translation>取消自启</translation>
    </message>
    <message>
        <source>По умолчанию</source>
        <translation>默认值</translation>
    </message>
    <message>
        <source>Принять</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Внешний вид</source>
        <translation>外观</translation>
    </message>
    <message>
        <source>Часовой пояс</source>
        <translation>时区</translation>
    </message>
    <message>
        <source>Местное время</source>
        <translation>本地时间</translation>
    </message>
</context>
</TS>
