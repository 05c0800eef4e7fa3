<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr" sourcelanguage="ru">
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
        <translation>Velmora est un programme parfaitement inutile, écrit pour le seul plaisir des yeux. Il ne sait rien faire d&apos;autre qu&apos;afficher l&apos;heure. Je trouve bien pratique de voir d&apos;un coup d&apos;œil « quelle heure il est » au lieu de déchiffrer quelque chose dans la barre des tâches.</translation>
    </message>
    <message>
        <source>Автор: группа Velmora</source>
        <translation>Auteur : l&apos;équipe Velmora</translation>
    </message>
    <message>
        <source>Почта: не указана</source>
        <translation>Courriel : non indiqué</translation>
    </message>
    <message>
        <source>Сайт: не указан</source>
        <translation>Site : non indiqué</translation>
    </message>
    <message>
        <source>Все ясно!</source>
        <translation>Compris !</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>Настройки</source>
        <translation>Paramètres</translation>
    </message>
    <message>
        <source>О программе</source>
        <translation>À propos</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Quitter</translation>
    </message>
</context>
<context>
    <name>TForm2</name>
    <message>
        <source>Настройки</source>
        <translation>Paramètres</translation>
    </message>
    <message>
        <source>Настройки программы</source>
        <translation>Paramètres du programme</translation>
    </message>
    <message>
        <source>Размер циферблата</source>
        <translation>Taille du cadran</translation>
    </message>
    <message>
        <source>Стрелки:</source>
        <translation>Aiguilles :</translation>
    </message>
    <message>
        <source>Часовые</source>
        <translation>Heures</translation>
    </message>
    <message>
        <source>Минутные</source>
        <translation>Minutes</translation>
    </message>
    <message>
        <source>Секундные</source>
        <translation>Secondes</translation>
    </message>
    <message>
        <source>Показывать секунды</source>
        <translation>Afficher les secondes</translation>
    </message>
    <message>
        <source>Можно двигать часы</source>
        <translation>Horloge déplaçable</translation>
    </message>
    <message>
        <source>Показывать поверх всех окон</source>
        <translation>Toujours au premier plan</translation>
    </message>
    <message>
        <source>AutoRun ON</source>
        <translation>Au démarrage</translation>
    </message>
    <message>
        <source>AutoRun OFF</source>
        <translation>Ne pas lancer</translation>
    </message>
    <message>
        <source>По умолчанию</source>
        <translation>Par défaut</translation>
    </message>
    <message>
        <source>Принять</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Внешний вид</source>
        <translation>Apparence</translation>
    </message>
    <message>
        <source>Часовой пояс</source>
        <translation>Fuseau horaire</translation>
    </message>
    <message>
        <source>Местное время</source>
        <translation>Heure locale</translation>
    </message>
</context>
</TS>
