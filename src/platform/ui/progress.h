#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class QProgressDialog;
class QWidget;

// Progress of a long piece of work on the user-interface thread, with a Cancel button.
// The dialog appears only when the work takes longer than a moment; while it shows, the
// window keeps painting and answers the button between steps.
class ProgressFeedback
{
public:
    explicit ProgressFeedback(const QString &label, QWidget *parent = nullptr);
    ~ProgressFeedback();
    ProgressFeedback(const ProgressFeedback &) = delete;
    ProgressFeedback &operator=(const ProgressFeedback &) = delete;

    void setLabel(const QString &label);
    // False once the user has cancelled.
    bool update(int done, int total);
    bool wasCanceled() const { return m_canceled; }
    // update() as a callback for the report engine.
    std::function<bool(int, int)> callback()
    {
        return [this](int done, int total) { return update(done, total); };
    }

    // How long work runs before the dialog shows (milliseconds); tests set 0.
    static void setShowDelay(int milliseconds);

private:
    QString m_label;
    QPointer<QWidget> m_parent;
    std::unique_ptr<QProgressDialog> m_dialog;
    QElapsedTimer m_started;
    QElapsedTimer m_lastEvents;
    bool m_canceled = false;
};
