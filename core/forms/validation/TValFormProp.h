#pragma once

#include <QColor>
#include <QObject>
#include <stdexcept>

// Raised when form settings are placed on a form that is not a validating form.
class ENotValForm : public std::runtime_error {
public:
    explicit ENotValForm(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// The colours and switches of a validating form. The form makes one as its
// child, sets what differs from the defaults and calls Loaded(), which copies
// them into the form.
class TValFormProp : public QObject {
    Q_OBJECT
public:
    explicit TValFormProp(QObject* owner);

    QColor ColorValid;
    QColor ColorInvalid;
    QColor ColorOptional;
    QColor ColorDisabled;
    bool EnterToTab = true;
    bool ValidationJump = true;

    // Copies the settings into the owning form; throws ENotValForm when the
    // owner is not a TValForm.
    void Loaded();
};
