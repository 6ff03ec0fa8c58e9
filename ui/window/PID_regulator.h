// SPDX-License-Identifier: MIT
#pragma once

#include "simulation/RegulatorField.h"
#include "simulation/RegulatorHost.h"
#include "simulation/SimulationState.h"
#include "ui/window/WindowHost.h"

#include <QScrollArea>
#include <QString>

#include <array>

class LiveDisplay;
class QGroupBox;
class QLabel;
class TButton;
class TChart;
class TEdit;
class TRichEdit;

// The main window. Its client area scrolls when the window is smaller than the controls'
// extent; the controls keep their places otherwise. A run sees it through a WindowHost.
class TForm1 : public QScrollArea {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    TChart* Chart1;
    QGroupBox* GroupBox1;
    QLabel* Label4;
    TEdit* Edit1;
    QLabel* Label5;
    TEdit* Edit2;
    QLabel* Label10;
    TEdit* Edit6;
    QLabel* Label11;
    TEdit* Edit7;
    QLabel* Label6;
    TEdit* Edit3;
    QLabel* Label1;
    TEdit* Edit4;
    QLabel* Label2;
    TEdit* Edit5;
    QLabel* Label3;
    LiveDisplay* Label7;
    QLabel* Label8;
    LiveDisplay* Label9;
    TButton* Button1;
    TRichEdit* RichEdit1;

    void FormCreate();
    void Button1Click();

    // The edit that holds each field's text, in RegulatorField order.
    const WindowHost::FieldEdits& Fields() const { return fieldEdits_; }
    TEdit* FieldEdit(RegulatorField field) const {
        return fieldEdits_[static_cast<std::size_t>(field)];
    }

protected:
    // The window is never hidden by a close request: it asks the program to end, which happens
    // once a run in progress has finished and control is back in the event loop.
    void closeEvent(QCloseEvent* event) override;

private:
    void makeParameters(QWidget* client);
    void placeOnScreen();

    WindowHost::FieldEdits fieldEdits_{};
};

// The exercise's description shown in RichEdit1: three paragraphs separated by a carriage return.
QString Description();

extern TForm1* Form1;
extern SimulationState Simulation;

// Creates the main window, sets Form1, then runs FormCreate; the caller owns the window.
TForm1* CreateForm1();
