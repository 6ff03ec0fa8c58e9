// SPDX-License-Identifier: MIT
#pragma once

#include <QPushButton>

// A push button that Enter and Return press as well as Space, as a classic desktop button
// answers both keys. Each of them clicks at once, as the mouse would, also during a run.
class TButton : public QPushButton {
    Q_OBJECT
public:
    explicit TButton(const QString& caption, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
