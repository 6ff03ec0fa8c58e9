// SPDX-License-Identifier: MIT
#include "explorer/ExplorerCaptions.h"

#include <array>

namespace {

// By FieldInput.
constexpr std::array<std::string_view, kFieldInputCount> kFieldCaptions{
    EXPLORER_CAPTION("FieldsPanel", "Error_m&ax:"),
    EXPLORER_CAPTION("FieldsPanel", "Error_m&in:"),
    EXPLORER_CAPTION("FieldsPanel", "К &пропорц."),
    EXPLORER_CAPTION("FieldsPanel", "К &интегр."),
    EXPLORER_CAPTION("FieldsPanel", "К &диферен."),
    EXPLORER_CAPTION("FieldsPanel", "&Входное воздействие"),
    EXPLORER_CAPTION("FieldsPanel", "Ограни&чение выхода"),
    EXPLORER_CAPTION("FieldsPanel", "Вы&ход начальный"),
    "",
    EXPLORER_CAPTION("FieldsPanel", "Усиление K"),
    EXPLORER_CAPTION("FieldsPanel", "Постоянная времени τ, с"),
    EXPLORER_CAPTION("FieldsPanel", "Демпфирование ζ"),
    EXPLORER_CAPTION("FieldsPanel", "Собственная частота ωn, рад/с"),
    EXPLORER_CAPTION("FieldsPanel", "Запаздывание L, с"),
    EXPLORER_CAPTION("FieldsPanel", "Возмущение на входе"),
    EXPLORER_CAPTION("FieldsPanel", "Шаг возмущения"),
    EXPLORER_CAPTION("FieldsPanel", "Шаг смены уставки"),
    EXPLORER_CAPTION("FieldsPanel", "Вторая уставка"),
    EXPLORER_CAPTION("FieldsPanel", "Шум измерения σ"),
    EXPLORER_CAPTION("FieldsPanel", "Зерно шума"),
    EXPLORER_CAPTION("FieldsPanel", "Число шагов"),
};

// By Characteristic.
constexpr std::array<std::string_view, kCharacteristicCount> kFigureCaptions{
    EXPLORER_CAPTION("FiguresTable", "Выполнено шагов"),
    EXPLORER_CAPTION("FiguresTable", "Время нарастания, с"),
    EXPLORER_CAPTION("FiguresTable", "Время пика, с"),
    EXPLORER_CAPTION("FiguresTable", "Перерегулирование"),
    EXPLORER_CAPTION("FiguresTable", "Перерегулирование, %"),
    EXPLORER_CAPTION("FiguresTable", "Время установления, с"),
    EXPLORER_CAPTION("FiguresTable", "Установившаяся ошибка"),
    EXPLORER_CAPTION("FiguresTable", "Остаточная ошибка"),
    EXPLORER_CAPTION("FiguresTable", "IAE, T·Σ|e|"),
    EXPLORER_CAPTION("FiguresTable", "ISE, T·Σe²"),
    EXPLORER_CAPTION("FiguresTable", "ITAE, T·Σ kT·|e|"),
    EXPLORER_CAPTION("FiguresTable", "Шагов в насыщении"),
    EXPLORER_CAPTION("FiguresTable", "Шагов в полосе ошибки"),
    EXPLORER_CAPTION("FiguresTable", "Пик отклонения от возмущения"),
    EXPLORER_CAPTION("FiguresTable", "Время пика отклонения, с"),
    EXPLORER_CAPTION("FiguresTable", "Время возврата в полосу, с"),
};

} // namespace

// The view refers to constant data that lives as long as the program, so callers may keep it. The
// table is fixed at compile time and cannot follow a translation installed at run time.
std::string_view FieldCaption(FieldInput field) {
    // The entries must stand in the order of Slot's indices, and the index is not checked. Too few
    // entries would still compile, with empty captions at the end. Index 8 is empty on purpose of
    // the table, so a caller can receive an empty text.
    return kFieldCaptions[Slot(field)];
}

// Unlike some of the field captions, these carry no ampersand for a shortcut key, and the unit,
// where there is one, is part of the text.
std::string_view FigureCaption(Characteristic figure) {
    // The enumerator's value is the index: 3 gives the overshoot as a plain value and 4 the same
    // in percent. A new Characteristic needs its caption at the same position, or the later
    // figures get the wrong names.
    return kFigureCaptions[static_cast<std::size_t>(figure)];
}
