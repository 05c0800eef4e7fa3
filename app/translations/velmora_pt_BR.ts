<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pt_BR" sourcelanguage="ru">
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
        <translation>Velmora é um programa totalmente inútil, escrito por puro prazer estético. Não sabe fazer nada além de mostrar a hora. Acho muito prático ver num relance “que horas são” em vez de decifrar algo na bandeja do sistema.</translation>
    </message>
    <message>
        <source>Автор: группа Velmora</source>
        <translation>Autor: equipe Velmora</translation>
    </message>
    <message>
        <source>Почта: не указана</source>
        <translation>E-mail: não informado</translation>
    </message>
    <message>
        <source>Сайт: не указан</source>
        <translation>Site: não informado</translation>
    </message>
    <message>
        <source>Все ясно!</source>
        <translation>Entendi!</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>Настройки</source>
        <translation>Configurações</translation>
    </message>
    <message>
        <source>О программе</source>
        <translation>Sobre</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Sair</translation>
    </message>
</context>
<context>
    <name>TForm2</name>
    <message>
        <source>Настройки</source>
        <translation>Configurações</translation>
    </message>
    <message>
        <source>Настройки программы</source>
        <translation>Configurações do programa</translation>
    </message>
    <message>
        <source>Размер циферблата</source>
        <translation>Tamanho do mostrador</translation>
    </message>
    <message>
        <source>Стрелки:</source>
        <translation>Ponteiros:</translation>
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
        <translation>Relógio móvel</translation>
    </message>
    <message>
        <source>Показывать поверх всех окон</source>
        <translation>Sempre por cima</translation>
    </message>
    <message>
        <source>AutoRun ON</source>
        <translation>Autoinício sim</translation>
    </message>
    <message>
        <source>AutoRun OFF</source>
        <translation>Autoinício não</translation>
    </message>
    <message>
        <source>По умолчанию</source>
        <translation>Padrão</translation>
    </message>
    <message>
        <source>Принять</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Внешний вид</source>
        <translation>Aparência</translation>
    </message>
    <message>
        <source>Часовой пояс</source>
        <translation>Fuso horário</translation>
    </message>
    <message>
        <source>Местное время</source>
        <translation>Hora local</translation>
    </message>
</context>
</TS>
