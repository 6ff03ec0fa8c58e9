<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ru">
<context>
    <name>ExplorerWindow</name>
    <message>
        <source>pid-explorer: подбор коэффициентов ПИД-регулятора</source>
        <translation>pid-explorer: finding the PID regulator&apos;s gains</translation>
    </message>
    <message>
        <source>Задание</source>
        <translation>The exercise</translation>
    </message>
    <message>
        <source>Регулятор</source>
        <translation>Regulator</translation>
    </message>
    <message>
        <source>Процесс и сценарий</source>
        <translation>Process and scenario</translation>
    </message>
</context>
<context>
    <name>ExportPanel</name>
    <message>
        <source>Не удалось записать %1: %2</source>
        <translation>Could not write %1: %2</translation>
    </message>
    <message>
        <source>Сохранить и повторить</source>
        <translation>Save and reproduce</translation>
    </message>
    <message>
        <source>Сохранить гра&amp;фик…</source>
        <translation>Sa&amp;ve the chart…</translation>
    </message>
    <message>
        <source>Сохранить с&amp;троки…</source>
        <translation>Save t&amp;he lines…</translation>
    </message>
    <message>
        <source>Копировать ко&amp;манду</source>
        <translation>&amp;Copy the command</translation>
    </message>
    <message>
        <source>Команда pid-trace скопирована.</source>
        <translation>The pid-trace command is on the clipboard.</translation>
    </message>
    <message>
        <source>Сохранить ка&amp;рту…</source>
        <translation>Save the map &amp;file…</translation>
    </message>
    <message>
        <source>Строки карт&amp;ы…</source>
        <translation>Save the map&apos;s line&amp;s…</translation>
    </message>
    <message>
        <source>Команда д&amp;ля карты</source>
        <translation>Cop&amp;y the map&apos;s command</translation>
    </message>
    <message>
        <source>Команда pid-trace для карты скопирована.</source>
        <translation>The map&apos;s pid-trace command is on the clipboard.</translation>
    </message>
    <message>
        <source>Записано: %1</source>
        <translation>Written: %1</translation>
    </message>
    <message>
        <source>Карты пока нет.</source>
        <translation>There is no map yet.</translation>
    </message>
    <message>
        <source>pid-trace не выполнился: %1</source>
        <translation>pid-trace failed: %1</translation>
    </message>
    <message>
        <source>Строки ещё записываются.</source>
        <translation>Lines are still being written.</translation>
    </message>
    <message>
        <source>Строки записываются…</source>
        <translation>Writing the lines…</translation>
    </message>
    <message>
        <source>В тексте поля есть символ NUL, которого не передать pid-trace.</source>
        <translation>A field text holds a NUL character, which cannot be passed to pid-trace.</translation>
    </message>
    <message>
        <source>Сохранить рисунок</source>
        <translation>Save the picture</translation>
    </message>
    <message>
        <source>Сохранить строки</source>
        <translation>Save the lines</translation>
    </message>
    <message>
        <source>Рисунок PNG (*.png)</source>
        <translation>PNG picture (*.png)</translation>
    </message>
    <message>
        <source>Рисунок SVG (*.svg)</source>
        <translation>SVG picture (*.svg)</translation>
    </message>
    <message>
        <source>Таблица, значения через табуляцию (*.tsv)</source>
        <translation>Table, tab-separated values (*.tsv)</translation>
    </message>
</context>
<context>
    <name>FieldsPanel</name>
    <message>
        <source>К &amp;пропорц.</source>
        <translation>&amp;Proportional gain</translation>
    </message>
    <message>
        <source>К &amp;интегр.</source>
        <translation>&amp;Integral gain</translation>
    </message>
    <message>
        <source>К &amp;диферен.</source>
        <translation>&amp;Derivative gain</translation>
    </message>
    <message>
        <source>&amp;Входное воздействие</source>
        <translation>S&amp;etpoint</translation>
    </message>
    <message>
        <source>Вы&amp;ход начальный</source>
        <translation>Initial &amp;output</translation>
    </message>
    <message>
        <source>Error_m&amp;ax:</source>
        <translation>Error_ma&amp;x:</translation>
    </message>
    <message>
        <source>Error_m&amp;in:</source>
        <translation>Error_mi&amp;n:</translation>
    </message>
    <message>
        <source>Параметры регулятора</source>
        <translation>Regulator parameters</translation>
    </message>
    <message>
        <source>&amp;Нажатий кнопки запуска:</source>
        <translation>Start &amp;button presses:</translation>
    </message>
    <message>
        <source>от</source>
        <translation>from</translation>
    </message>
    <message>
        <source>до</source>
        <translation>to</translation>
    </message>
    <message>
        <source>Ограни&amp;чение выхода</source>
        <translation>Output &amp;bound</translation>
    </message>
    <message>
        <source>Значение вне диапазона ползунка; расширьте его.</source>
        <translation>The value lies beyond the slider&apos;s range; widen it.</translation>
    </message>
    <message>
        <source>Усиление K</source>
        <translation>Gain K</translation>
    </message>
    <message>
        <source>Постоянная времени τ, с</source>
        <translation>Time constant τ, s</translation>
    </message>
    <message>
        <source>Демпфирование ζ</source>
        <translation>Damping ζ</translation>
    </message>
    <message>
        <source>Собственная частота ωn, рад/с</source>
        <translation>Natural frequency ωn, rad/s</translation>
    </message>
    <message>
        <source>Запаздывание L, с</source>
        <translation>Dead time L, s</translation>
    </message>
    <message>
        <source>Возмущение на входе</source>
        <translation>Load disturbance</translation>
    </message>
    <message>
        <source>Шаг возмущения</source>
        <translation>Disturbance step</translation>
    </message>
    <message>
        <source>Шаг смены уставки</source>
        <translation>Setpoint step</translation>
    </message>
    <message>
        <source>Вторая уставка</source>
        <translation>Second setpoint</translation>
    </message>
    <message>
        <source>Шум измерения σ</source>
        <translation>Measurement noise σ</translation>
    </message>
    <message>
        <source>Зерно шума</source>
        <translation>Noise seed</translation>
    </message>
    <message>
        <source>Число шагов</source>
        <translation>Steps</translation>
    </message>
</context>
<context>
    <name>FiguresTable</name>
    <message>
        <source>Показатели переходного процесса</source>
        <translation>Step-response figures</translation>
    </message>
    <message>
        <source>Показатель</source>
        <translation>Figure</translation>
    </message>
    <message>
        <source>Значение</source>
        <translation>Value</translation>
    </message>
    <message>
        <source>Выполнено шагов</source>
        <translation>Completed steps</translation>
    </message>
    <message>
        <source>Время нарастания, с</source>
        <translation>Rise time, s</translation>
    </message>
    <message>
        <source>Перерегулирование, %</source>
        <translation>Overshoot, %</translation>
    </message>
    <message>
        <source>Установившаяся ошибка</source>
        <translation>Steady-state error</translation>
    </message>
    <message>
        <source>Время пика, с</source>
        <translation>Peak time, s</translation>
    </message>
    <message>
        <source>Перерегулирование</source>
        <translation>Overshoot</translation>
    </message>
    <message>
        <source>Время установления, с</source>
        <translation>Settling time, s</translation>
    </message>
    <message>
        <source>Остаточная ошибка</source>
        <translation>Final error</translation>
    </message>
    <message>
        <source>IAE, T·Σ|e|</source>
        <translation>IAE, T·Σ|e|</translation>
    </message>
    <message>
        <source>ISE, T·Σe²</source>
        <translation>ISE, T·Σe²</translation>
    </message>
    <message>
        <source>ITAE, T·Σ kT·|e|</source>
        <translation>ITAE, T·Σ kT·|e|</translation>
    </message>
    <message>
        <source>Шагов в насыщении</source>
        <translation>Saturated steps</translation>
    </message>
    <message>
        <source>Шагов в полосе ошибки</source>
        <translation>Steps in the error band</translation>
    </message>
    <message>
        <source>хуже</source>
        <translation>worse</translation>
    </message>
    <message>
        <source>«хуже» — &amp;чем:</source>
        <translation>“worse” &amp;than:</translation>
    </message>
    <message>
        <source>Сравнение</source>
        <translation>Comparison</translation>
    </message>
    <message>
        <source>предыдущий запуск</source>
        <translation>the run before</translation>
    </message>
    <message>
        <source>закреплённая №%1</source>
        <translation>pin no. %1</translation>
    </message>
    <message>
        <source>№%1</source>
        <translation>No. %1</translation>
    </message>
    <message>
        <source>Пик отклонения от возмущения</source>
        <translation>Load peak deviation</translation>
    </message>
    <message>
        <source>Время пика отклонения, с</source>
        <translation>Load peak time, s</translation>
    </message>
    <message>
        <source>Время возврата в полосу, с</source>
        <translation>Load return time, s</translation>
    </message>
</context>
<context>
    <name>HeatMap</name>
    <message>
        <source>все прогоны остановлены</source>
        <translation>every run stopped</translation>
    </message>
    <message>
        <source>лучшее: %1 %2, %3 %4, %5 %6</source>
        <translation>best: %1 %2, %3 %4, %5 %6</translation>
    </message>
    <message>
        <source>; красный: %1 бесконечен</source>
        <translation>; red: %1 infinite</translation>
    </message>
    <message>
        <source>; белый: %1 нет (NA)</source>
        <translation>; white: no %1 (NA)</translation>
    </message>
    <message>
        <source>; серый: прогон остановлен</source>
        <translation>; grey: the run stopped</translation>
    </message>
    <message>
        <source>%1 последнего прогона по %2 и %3</source>
        <translation>%1 of the last run over %2 and %3</translation>
    </message>
    <message>
        <source>ни в одной клетке нет значения</source>
        <translation>no cell has a value</translation>
    </message>
    <message>
        <source>ИАЕ, с</source>
        <translation>IAE, s</translation>
    </message>
    <message>
        <source>ИСЕ, с</source>
        <translation>ISE, s</translation>
    </message>
    <message>
        <source>ИТАЕ, с²</source>
        <translation>ITAE, s²</translation>
    </message>
    <message>
        <source>Перерегулирование</source>
        <translation>Overshoot</translation>
    </message>
    <message>
        <source>Перерегулирование, %</source>
        <translation>Overshoot, %</translation>
    </message>
    <message>
        <source>Время нарастания, с</source>
        <translation>Rise time, s</translation>
    </message>
    <message>
        <source>Время установления, с</source>
        <translation>Settling time, s</translation>
    </message>
    <message>
        <source>|Установившаяся ошибка|</source>
        <translation>|Steady-state error|</translation>
    </message>
    <message>
        <source>Пик отклонения от возмущения</source>
        <translation>Load peak deviation</translation>
    </message>
    <message>
        <source>Время пика отклонения, с</source>
        <translation>Load peak time, s</translation>
    </message>
    <message>
        <source>Время возврата в полосу, с</source>
        <translation>Load return time, s</translation>
    </message>
</context>
<context>
    <name>MapPanel</name>
    <message>
        <source>от</source>
        <translation>from</translation>
    </message>
    <message>
        <source>до</source>
        <translation>to</translation>
    </message>
    <message>
        <source>Число точек по стороне карты: от 2 до %1.</source>
        <translation>Points on a side of the map: from 2 to %1.</translation>
    </message>
    <message>
        <source>Поля карты должны различаться.</source>
        <translation>The map&apos;s two fields must differ.</translation>
    </message>
    <message>
        <source>Выход начальный не меняется по карте.</source>
        <translation>The initial output cannot be a side of the map.</translation>
    </message>
    <message>
        <source>Карта</source>
        <translation>Map</translation>
    </message>
    <message>
        <source>По &amp;горизонтали:</source>
        <translation>&amp;Across:</translation>
    </message>
    <message>
        <source>По в&amp;ертикали:</source>
        <translation>&amp;Up:</translation>
    </message>
    <message>
        <source>Пок&amp;азатель:</source>
        <translation>&amp;Metric:</translation>
    </message>
    <message>
        <source>Построить &amp;карту</source>
        <translation>Dra&amp;w the map</translation>
    </message>
    <message>
        <source>Подо&amp;брать</source>
        <translation>&amp;Tune</translation>
    </message>
    <message>
        <source>&amp;Отменить</source>
        <translation>Cance&amp;l</translation>
    </message>
    <message>
        <source>Ищет лучшие значения обоих полей в пределах карты</source>
        <translation>Searches the map&apos;s box for the best values of both fields</translation>
    </message>
    <message>
        <source>Ход построения карты</source>
        <translation>Map progress</translation>
    </message>
    <message>
        <source>Карта показателя</source>
        <translation>Metric map</translation>
    </message>
    <message>
        <source>точек</source>
        <translation>points</translation>
    </message>
    <message>
        <source>Идёт подбор…</source>
        <translation>Tuning…</translation>
    </message>
    <message>
        <source>Карта строится…</source>
        <translation>Computing the map…</translation>
    </message>
    <message>
        <source>Построение отменено.</source>
        <translation>Cancelled.</translation>
    </message>
    <message>
        <source>Карта устарела: другие поля изменились. Постройте её заново.</source>
        <translation>The map is stale: other fields changed. Draw it again.</translation>
    </message>
    <message>
        <source>запуск остановлен ошибкой</source>
        <translation>the run stopped on an error</translation>
    </message>
    <message>
        <source>каждый запуск остановлен ошибкой</source>
        <translation>every run stopped on an error</translation>
    </message>
    <message>
        <source>лучшая клетка %1=%2, %3=%4, значение %5</source>
        <translation>best cell %1=%2, %3=%4, value %5</translation>
    </message>
    <message>
        <source>Карта %1 по полям %2 (%3 точек) и %4 (%5 точек); %6.</source>
        <translation>Map of %1 over %2 (%3 points) and %4 (%5 points); %6.</translation>
    </message>
    <message>
        <source>ни одного конечного значения: бесконечно в %1, нет значения в %2, запуск остановлен ошибкой в %3</source>
        <translation>no finite value: infinite in %1, no value in %2, the run stopped on an error in %3</translation>
    </message>
    <message>
        <source>бесконечен</source>
        <translation>infinite</translation>
    </message>
    <message>
        <source>нет (NA)</source>
        <translation>none (NA)</translation>
    </message>
    <message>
        <source>%1 считает целые шаги по 0,1 с и между ними не меняется: подобрано по клеткам карты (более частая карта ищет точнее).</source>
        <translation>%1 counts whole steps of 0.1 s and is flat between them: tuned on the map&apos;s cells alone (a finer map searches finer).</translation>
    </message>
    <message>
        <source>Ни у одного запуска в пределах карты нет показателя %1 (испытано точек: %2, из них остановлено ошибкой: %3): подбирать нечего.</source>
        <translation>No run in the map&apos;s box has %1 (%2 points tried, %3 of them stopped on an error): nothing to tune.</translation>
    </message>
    <message>
        <source>Подобрано: %1; %2 %3.</source>
        <translation>Tuned: %1; %2 %3.</translation>
    </message>
    <message>
        <source>%1 у верхней границы диапазона: расширьте его.</source>
        <translation>%1 is at the top of its range: widen it.</translation>
    </message>
    <message>
        <source>%1 у нижней границы диапазона: расширьте его.</source>
        <translation>%1 is at the bottom of its range: widen it.</translation>
    </message>
    <message>
        <source>% диапазона</source>
        <translation>% of its range</translation>
    </message>
    <message>
        <source>%1 при %2 −1 %3 (%4): %5, при +1 %3 (%6): %7.</source>
        <translation>%1 at %2 −1 %3 (%4): %5, at +1 %3 (%6): %7.</translation>
    </message>
    <message>
        <source>Выберите клетку мышью или клавишами; щелчок или Enter — в поля.</source>
        <translation>Pick a cell with the mouse or keys; a click or Enter takes it.</translation>
    </message>
</context>
<context>
    <name>MapView</name>
    <message>
        <source>Карта ещё не построена</source>
        <translation>No map drawn yet</translation>
    </message>
</context>
<context>
    <name>PinsPanel</name>
    <message>
        <source>Закреплённые кривые</source>
        <translation>Pinned curves</translation>
    </message>
    <message>
        <source>&amp;Закрепить выход</source>
        <translation>&amp;Keep the output</translation>
    </message>
    <message>
        <source>и &amp;сигнал регулятора</source>
        <translation>and the regulator si&amp;gnal</translation>
    </message>
    <message>
        <source>&amp;Убрать</source>
        <translation>&amp;Remove</translation>
    </message>
    <message>
        <source>&amp;Вернуть</source>
        <translation>&amp;Restore</translation>
    </message>
    <message>
        <source>Показывает запуск выбранной кривой снова, с её полями</source>
        <translation>Shows the chosen curve&apos;s run again, with its fields</translation>
    </message>
    <message>
        <source>№%1: %2</source>
        <translation>No. %1: %2</translation>
    </message>
    <message>
        <source>Этот запуск уже закреплён</source>
        <translation>This run is pinned already</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Настройки в %1 повреждены; начато с исходных значений.</source>
        <translation>The settings in %1 are damaged; started from the defaults.</translation>
    </message>
    <message>
        <source>Настройки не сохранены в %1: %2</source>
        <translation>Settings not saved in %1: %2</translation>
    </message>
    <message>
        <source>временный файл не записан</source>
        <translation>the temporary file could not be written</translation>
    </message>
</context>
<context>
    <name>RunChartPanel</name>
    <message>
        <source>значение</source>
        <translation>value</translation>
    </message>
    <message>
        <source>время, с</source>
        <translation>time, s</translation>
    </message>
    <message>
        <source>При запуске: %1</source>
        <translation>At start-up: %1</translation>
    </message>
    <message>
        <source>Последний запуск: %1</source>
        <translation>Last run: %1</translation>
    </message>
    <message>
        <source>Выход процесса, сигнал регулятора и ошибка по шагам; закреплённых кривых: %1. </source>
        <translation>Process output, regulator signal and error by step; pinned curves: %1. </translation>
    </message>
    <message>
        <source>График переходного процесса</source>
        <translation>Transient chart</translation>
    </message>
    <message>
        <source>сигнал, %1</source>
        <translation>signal, %1</translation>
    </message>
    <message>
        <source>Протяните мышью вправо вниз — увеличить выделенное, влево или вверх — вернуть масштаб; правой кнопкой — сдвинуть</source>
        <translation>Drag right and down to zoom into the area, left or up to undo the zoom; drag with the right button to pan</translation>
    </message>
    <message>
        <source>Шаг %1, t = %2 с: выход %3</source>
        <translation>Step %1, t = %2 s: output %3</translation>
    </message>
    <message>
        <source>, сигнал ПИД %1</source>
        <translation>, PID signal %1</translation>
    </message>
    <message>
        <source>, измерено %1</source>
        <translation>, measured %1</translation>
    </message>
    <message>
        <source>, ошибка %1</source>
        <translation>, error %1</translation>
    </message>
</context>
<context>
    <name>ScenarioPanel</name>
    <message>
        <source>Процесс</source>
        <translation>Process</translation>
    </message>
</context>
<context>
    <name>TransientChart</name>
    <message>
        <source>График переходного процесса</source>
        <translation>Transient chart</translation>
    </message>
    <message>
        <source>Прежнее значение выхода</source>
        <translation>Previous output value</translation>
    </message>
    <message>
        <source>Сигнал ПИД-регулятора</source>
        <translation>PID regulator signal</translation>
    </message>
    <message>
        <source>Ошибка (вход-выход)</source>
        <translation>Error (input-output)</translation>
    </message>
    <message>
        <source>Сигнал на выходе</source>
        <translation>Output signal</translation>
    </message>
    <message>
        <source>Уставка</source>
        <translation>Setpoint</translation>
    </message>
    <message>
        <source>Измеренный выход (с шумом)</source>
        <translation>Measured output (with noise)</translation>
    </message>
    <message>
        <source>Сигнал прежнего запуска</source>
        <translation>Previous run&apos;s signal</translation>
    </message>
</context>
</TS>
