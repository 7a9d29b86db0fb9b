#pragma once
// The window that shows how far a make or an open has come, with a Cancel button.

#include "dlfile/progress.h"

#include <QDialog>

#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;

namespace kvr {

class ProgressWindow : public QDialog {
    Q_OBJECT
public:
    // steps: the steps of the work in the order they come, each an equal share of the bar.
    ProgressWindow(QWidget* owner, const QString& title, std::vector<ProgressStep> steps);

    // Names the step and moves the bar; the bar never moves back.
    void ShowProgress(ProgressStep step, double fraction);
    // After Cancel: the work ends at its next stop.
    void ShowStopping();

Q_SIGNALS:
    void cancelRequested();

public Q_SLOTS:
    // Escape and the window's close button cancel like the button does; the window stays
    // until the work has stopped.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::vector<ProgressStep> steps_;
    QLabel* lblProgressStep_;
    QProgressBar* prgProgress_;
    QPushButton* cmdCancel_;
};

} // namespace kvr
