#include "scripteddialogs.h"


namespace {
QString kindName(Dialogs::Kind kind)
{
    switch (kind) {
    case Dialogs::Kind::Error:
        return QStringLiteral("error");
    case Dialogs::Kind::Warning:
        return QStringLiteral("warning");
    case Dialogs::Kind::Information:
        return QStringLiteral("notice");
    case Dialogs::Kind::Confirmation:
        return QStringLiteral("question");
    }
    return {};
}

QString buttonName(QMessageBox::StandardButton b)
{
    switch (b) {
    case QMessageBox::Ok:
        return QStringLiteral("OK");
    case QMessageBox::Yes:
        return QStringLiteral("Yes");
    case QMessageBox::No:
        return QStringLiteral("No");
    case QMessageBox::Cancel:
        return QStringLiteral("Cancel");
    default:
        return QString::number(int(b), 16);
    }
}
} // namespace

void ScriptedDialogs::expect(QMessageBox::StandardButton answer, const QString &text)
{
    m_script.append({answer, text});
}

QMessageBox::StandardButton ScriptedDialogs::answer(const Dialogs::Shown &box)
{
    m_shown.append(box);
    if (!m_script.isEmpty()) {
        const Scripted &next = m_script.first();
        if (next.text.isEmpty() || box.text.contains(next.text))
            return m_script.takeFirst().answer;
        m_problems << QStringLiteral("%1 \"%2\" shown where a box with \"%3\" was scripted")
                          .arg(kindName(box.kind), box.text, next.text);
    } else {
        m_problems << QStringLiteral("%1 \"%2\" shown, nobody scripted it")
                          .arg(kindName(box.kind), box.text);
    }
    for (auto b : {QMessageBox::Cancel, QMessageBox::No, QMessageBox::Ok}) {
        if (box.buttons.testFlag(b))
            return b;
    }
    return QMessageBox::NoButton;
}

QStringList ScriptedDialogs::texts() const
{
    QStringList t;
    for (const Dialogs::Shown &s : m_shown)
        t << s.text;
    return t;
}

QStringList ScriptedDialogs::pendingAnswers() const
{
    QStringList out;
    for (const Scripted &s : m_script)
        out << QStringLiteral("answer %1%2 scripted, no box took it")
                   .arg(buttonName(s.answer))
                   .arg(s.text.isEmpty() ? QString() : QStringLiteral(" for \"%1\"").arg(s.text));
    return out;
}

void ScriptedDialogs::reset()
{
    m_script.clear();
    m_shown.clear();
    m_problems.clear();
}

ScopedScriptedDialogs::ScopedScriptedDialogs()
{
    auto d = std::make_unique<ScriptedDialogs>();
    m_dialogs = d.get();
    m_previous = Dialogs::setResponder(std::move(d));
}

ScopedScriptedDialogs::~ScopedScriptedDialogs()
{
    Dialogs::setResponder(std::move(m_previous));
}
