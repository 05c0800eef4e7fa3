<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja" sourcelanguage="ru">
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
        <translation>Velmoraは、純粋に見た目の楽しみのために書いた、まったく役に立たないプログラムです。時刻を表示する以外には何もできません。トレイの中の何かを読み取るより、「今何時か」をひと目で見られるのはとても便利だと思います。</translation>
    </message>
    <message>
        <source>Автор: группа Velmora</source>
        <translation>作者: Velmora チーム</translation>
    </message>
    <message>
        <source>Почта: не указана</source>
        <translation>メール: なし</translation>
    </message>
    <message>
        <source>Сайт: не указан</source>
        <translation>サイト: なし</translation>
    </message>
    <message>
        <source>Все ясно!</source>
        <translation>了解！</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>Настройки</source>
        <translation>設定</translation>
    </message>
    <message>
        <source>О программе</source>
        <translation>バージョン情報</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>終了</translation>
    </message>
</context>
<context>
    <name>TForm2</name>
    <message>
        <source>Настройки</source>
        <translation>設定</translation>
    </message>
    <message>
        <source>Настройки программы</source>
        <translation>プログラムの設定</translation>
    </message>
    <message>
        <source>Размер циферблата</source>
        <translation>文字盤のサイズ</translation>
    </message>
    <message>
        <source>Стрелки:</source>
        <translation>針:</translation>
    </message>
    <message>
        <source>Часовые</source>
        <translation>時針</translation>
    </message>
    <message>
        <source>Минутные</source>
        <translation>分針</translation>
    </message>
    <message>
        <source>Секундные</source>
        <translation>秒針</translation>
    </message>
    <message>
        <source>Показывать секунды</source>
        <translation>秒針を表示</translation>
    </message>
    <message>
        <source>Можно двигать часы</source>
        <translation>時計を移動できる</translation>
    </message>
    <message>
        <source>Показывать поверх всех окон</source>
        <translation>常に手前に表示</translation>
    </message>
    <message>
        <source>AutoRun ON</source>
        <translation>自動起動オン</translation>
    </message>
    <message>
        <source>AutoRun OFF</source>
        <translation>自動起動オフ</translation>
    </message>
    <message>
        <source>По умолчанию</source>
        <translation>既定値</translation>
    </message>
    <message>
        <source>Принять</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>Внешний вид</source>
        <translation>外観</translation>
    </message>
    <message>
        <source>Часовой пояс</source>
        <translation>タイムゾーン</translation>
    </message>
    <message>
        <source>Местное время</source>
        <translation>ローカル時刻</translation>
    </message>
</context>
</TS>
