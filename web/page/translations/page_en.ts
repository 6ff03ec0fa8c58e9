<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ru">
<context>
    <name>WebPage</name>
    <message>
        <source>Подписи осей: %1 — %2; %3 — %4.</source>
        <translation>Axis labels: %1 — %2; %3 — %4.</translation>
    </message>
    <message>
        <source>Копировать ссылку</source>
        <translation>Copy the link</translation>
    </message>
    <message>
        <source>Ссылка скопирована.</source>
        <translation>The link is on the clipboard.</translation>
    </message>
    <message>
        <source>В ссылке неизвестное имя: %1</source>
        <translation>Unknown name in the link: %1</translation>
    </message>
    <message>
        <source>В ссылке неверное значение %1: %2</source>
        <translation>Bad value of %1 in the link: %2</translation>
    </message>
    <message>
        <source>Движок не загрузился: %1</source>
        <translation>The engine did not load: %1</translation>
    </message>
    <message>
        <source>Сохранить график (PNG)</source>
        <translation>Save the chart (PNG)</translation>
    </message>
    <message>
        <source>Сохранить график (SVG)</source>
        <translation>Save the chart (SVG)</translation>
    </message>
    <message>
        <source>Строки карты пишутся…</source>
        <translation>Writing the map's lines…</translation>
    </message>
    <message>
        <source>Строки карты сохранены.</source>
        <translation>The map's lines are saved.</translation>
    </message>
</context>
</TS>
