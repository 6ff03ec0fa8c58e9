<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru" sourcelanguage="en">
<context>
    <name>HeatMap</name>
    <message>
        <source>every run stopped</source>
        <translation>все прогоны остановлены</translation>
    </message>
    <message>
        <source>best: %1 %2, %3 %4, %5 %6</source>
        <translation>лучшее: %1 %2, %3 %4, %5 %6</translation>
    </message>
    <message>
        <source>; red: %1 infinite</source>
        <translation>; красный: %1 бесконечен</translation>
    </message>
    <message>
        <source>; white: no %1 (NA)</source>
        <translation>; белый: %1 нет (NA)</translation>
    </message>
    <message>
        <source>; grey: the run stopped</source>
        <translation>; серый: прогон остановлен</translation>
    </message>
    <message>
        <source>%1 of the last run over %2 and %3</source>
        <translation>%1 последнего прогона по %2 и %3</translation>
    </message>
</context>
</TS>
