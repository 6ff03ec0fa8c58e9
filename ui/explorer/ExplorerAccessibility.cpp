// SPDX-License-Identifier: MIT
#include "ui/explorer/ExplorerAccessibility.h"

#include "ui/explorer/GainSlider.h"
#include "ui/explorer/NoticeLabel.h"

#include <QAccessibleWidget>
#include <QComboBox>

#include <algorithm>
#include <cmath>

namespace {

// A gain slider reads the gain over its range; a value set through it moves the slider there.
class GainSliderAccessible final : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit GainSliderAccessible(GainSlider* slider)
        : QAccessibleWidget(slider, QAccessible::Slider) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface) {
            return static_cast<QAccessibleValueInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }
    QVariant currentValue() const override { return slider().Gain(); }
    void setCurrentValue(const QVariant& value) override {
        slider().setValue(slider().PositionOf(value.toDouble()));
    }
    QVariant maximumValue() const override { return std::max(slider().From(), slider().To()); }
    QVariant minimumValue() const override { return std::min(slider().From(), slider().To()); }
    // One key press: a hundredth of the range.
    QVariant minimumStepSize() const override {
        return std::abs(slider().To() - slider().From()) * slider().singleStep() /
               std::max(1, slider().maximum() - slider().minimum());
    }

private:
    GainSlider& slider() const { return *static_cast<GainSlider*>(widget()); }
};

// A combo box is named by its label on every platform (Qt's own names it by its current item
// on Unix), its current item being its value; without a label, the item names it.
class LabelledComboAccessible final : public QAccessibleWidget {
public:
    explicit LabelledComboAccessible(QComboBox* box)
        : QAccessibleWidget(box, QAccessible::ComboBox) {
        addControllingSignal(QStringLiteral("currentIndexChanged(int)"));
    }
    QString text(QAccessible::Text kind) const override {
        const auto* box = static_cast<const QComboBox*>(widget());
        switch (kind) {
        case QAccessible::Name:
            return box->accessibleName().isEmpty() ? box->currentText() : box->accessibleName();
        case QAccessible::Value:
        case QAccessible::Description:
            return box->currentText();
        default:
            return QAccessibleWidget::text(kind);
        }
    }
    QStringList actionNames() const override {
        return QStringList{showMenuAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action == showMenuAction()) {
            static_cast<QComboBox*>(widget())->showPopup();
            return;
        }
        QAccessibleWidget::doAction(action);
    }
};

// A notice is its message; hidden it says nothing (Qt's own would take the group's title).
class NoticeAccessible final : public QAccessibleWidget {
public:
    explicit NoticeAccessible(NoticeLabel* notice)
        : QAccessibleWidget(notice, QAccessible::StaticText) {}
    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name) {
            return widget()->isVisibleTo(widget()->parentWidget())
                       ? static_cast<const NoticeLabel*>(widget())->text()
                       : QString();
        }
        return QAccessibleWidget::text(kind);
    }
};

QAccessibleInterface* ExplorerAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String("GainSlider")) {
        return new GainSliderAccessible(static_cast<GainSlider*>(object));
    }
    if (className == QLatin1String("NoticeLabel")) {
        return new NoticeAccessible(static_cast<NoticeLabel*>(object));
    }
    auto* box = qobject_cast<QComboBox*>(object);
    // Asked for while its items are added, before its label names it.
    if (className == QLatin1String("QComboBox") && box != nullptr && !box->isEditable()) {
        return new LabelledComboAccessible(box);
    }
    return nullptr;
}

} // namespace

void InstallExplorerAccessibility() {
    [[maybe_unused]] static const bool installed = [] {
        QAccessible::installFactory(ExplorerAccessible);
        return true;
    }();
}
