<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es" sourcelanguage="ru">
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
        <translation>Velmora es un programa totalmente inútil, escrito por puro placer estético. No sabe hacer nada más que mostrar la hora. Me resulta muy cómodo ver de un vistazo «qué hora es» en lugar de descifrar algo en la bandeja del sistema.</translation>
    </message>
    <message>
        <source>Автор: группа Velmora</source>
        <translation>Autor: el equipo Velmora</translation>
    </message>
    <message>
        <source>Почта: не указана</source>
        <translation>Correo: no indicado</translation>
    </message>
    <message>
        <source>Сайт: не указан</source>
        <translation>Web: no indicada</translation>
    </message>
    <message>
        <source>Все ясно!</source>
        <translation>¡Entendido!</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>Настройки</source>
        <translation>Ajustes</translation>
    </message>
    <message>
        <source>О программе</source>
        <translation>Acerca de</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Salir</translation>
    </message>
</context>
<context>
    <name>TForm2</name>
    <message>
        <source>Настройки</source>
        <translation>Ajustes</translation>
    </message>
    <message>
        <source>Настройки программы</source>
        <translation>Ajustes del programa</translation>
    </message>
    <message>
        <source>Размер циферблата</source>
        <translation>Tamaño de la esfera</translation>
    </message>
    <message>
        <source>Стрелки:</source>
        <translation>Agujas:</translation>
    </message>
    <message>
        <source>Часовые</source>
        <translation>Horas</translation>
    </message>
    <message>
        <source>Минутные</source>
        <translation>Minutos</translation>
    </message>
    <message>
        <source>Секундные</source>
        <translation>Segundos</translation>
    </message>
    <message>
        <source>Показывать секунды</source>
        <translation>Mostrar segundos</translation>
    </message>
    <message>
        <source>Можно двигать часы</source>
        <translation>Se puede mover</translation>
    </message>
    <message>
        <source>Показывать поверх всех окон</source>
        <translation>Siempre encima</translation>
    </message>
    <message>
        <source>AutoRun ON</source>
        <translation>Autoinicio sí</translation>
    </message>
    <message>
        <source>AutoRun OFF</source>
        <translation>Autoinicio no</translation>
    </message>
    <message>
        <source>По умолчанию</source>
        <translation>Predeterminado</translation>
    </message>
    <message>
        <source>Принять</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Внешний вид</source>
        <translation>Apariencia</translation>
    </message>
    <message>
        <source>Часовой пояс</source>
        <translation>Zona horaria</translation>
    </message>
    <message>
        <source>Местное время</source>
        <translation>Hora local</translation>
    </message>
</context>
</TS>
