<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="uk" sourcelanguage="ru">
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
        <translation>Velmora — абсолютно некорисна програма, написана мною суто для естетичної насолоди. Програма не вміє нічого, крім показу часу. Як на мене, дуже зручно бачити, «котра година», замість розглядати щось там у треї.</translation>
    </message>
    <message>
        <source>Автор: группа Velmora</source>
        <translation>Автор: група Velmora</translation>
    </message>
    <message>
        <source>Почта: не указана</source>
        <translation>Пошта: не вказано</translation>
    </message>
    <message>
        <source>Сайт: не указан</source>
        <translation>Сайт: не вказано</translation>
    </message>
    <message>
        <source>Все ясно!</source>
        <translation>Усе ясно!</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>Настройки</source>
        <translation>Налаштування</translation>
    </message>
    <message>
        <source>О программе</source>
        <translation>Про програму</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Вийти</translation>
    </message>
</context>
<context>
    <name>TForm2</name>
    <message>
        <source>Настройки</source>
        <translation>Налаштування</translation>
    </message>
    <message>
        <source>Настройки программы</source>
        <translation>Налаштування програми</translation>
    </message>
    <message>
        <source>Размер циферблата</source>
        <translation>Розмір циферблата</translation>
    </message>
    <message>
        <source>Стрелки:</source>
        <translation>Стрілки:</translation>
    </message>
    <message>
        <source>Часовые</source>
        <translation>Годинні</translation>
    </message>
    <message>
        <source>Минутные</source>
        <translation>Хвилинні</translation>
    </message>
    <message>
        <source>Секундные</source>
        <translation>Секундні</translation>
    </message>
    <message>
        <source>Показывать секунды</source>
        <translation>Показувати секунди</translation>
    </message>
    <message>
        <source>Можно двигать часы</source>
        <translation>Можна рухати годинник</translation>
    </message>
    <message>
        <source>Показывать поверх всех окон</source>
        <translation>Поверх усіх вікон</translation>
    </message>
    <message>
        <source>AutoRun ON</source>
        <translation>Автозапуск</translation>
    </message>
    <message>
        <source>AutoRun OFF</source>
        <translation>Не запускати</translation>
    </message>
    <message>
        <source>По умолчанию</source>
        <translation>Типові</translation>
    </message>
    <message>
        <source>Принять</source>
        <translation>Гаразд</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Скасувати</translation>
    </message>
    <message>
        <source>Внешний вид</source>
        <translation>Вигляд</translation>
    </message>
    <message>
        <source>Часовой пояс</source>
        <translation>Часовий пояс</translation>
    </message>
    <message>
        <source>Местное время</source>
        <translation>Місцевий час</translation>
    </message>
</context>
</TS>
