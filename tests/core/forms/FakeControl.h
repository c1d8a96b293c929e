/*
 * Gives tests an entry control and a table row that live in memory, so the code using them runs
 * without widgets or a database. Both keep plain text and count what is done to them, and tests
 * read and set their public members directly.
 */
#pragma once

#include "core/forms/validation/EntryControl.h"

#include <QHash>
#include <QStringList>
#include <stdexcept>

#include "core/forms/loader/LoaderRow.h"
#include "platform/db/Error.h"

// A control without a screen: text in, text out, records its painting.
class FakeControl : public EntryControl {
public:
    explicit FakeControl(const QString& name, const QString& text = {}) : name_(name), text_(text) {}

    ControlKind kind() const override { return ControlKind::Other; }
    QString controlName() const override { return name_; }
    bool isControlEnabled() const override { return enabled; }
    // With failRead set, reading throws, which lets a test try the failure path. storageValue does
    // not look at that switch.
    QString text() const override {
        if (failRead)
            throw std::runtime_error("cannot read");
        return text_;
    }
    void setDisplayValue(const QString& value) override {
        text_ = value;
        ++displaySets;
    }
    QString storageValue() override { return text_; }
    void paintStatus(const QColor& color, bool look3d) override {
        this->color = color;
        this->look3d = look3d;
        ++paints;
    }

    // Changes the text without raising displaySets, unlike setDisplayValue.
    void setText(const QString& t) { text_ = t; }

    bool enabled = true;
    bool failRead = false;
    QColor color;
    bool look3d = true;
    int paints = 0;
    int displaySets = 0;

private:
    QString name_;
    QString text_;
};

// A row of named text fields that records writes and posts.
class FakeRow : public LoaderRow {
public:
    QHash<QString, QString> fields;
    QStringList writes;
    bool editing = false;
    int edits = 0;
    int posts = 0;

    QString fieldText(const QString& name) const override {
        // An unknown name throws instead of reading as empty text.
        if (!fields.contains(name))
            throw db::Error(QStringLiteral("Field '%1' not found.").arg(name), db::ErrorCode::NotFound);
        return fields.value(name);
    }
    void setFieldText(const QString& name, const QString& text) override {
        // Called only for its check: an unknown name throws here, before the next line could add
        // it as a new field.
        fieldText(name);
        fields[name] = text;
        writes << name;
    }
    bool isEditing() const override { return editing; }
    void edit() override {
        editing = true;
        ++edits;
    }
    void post() override {
        editing = false;
        ++posts;
    }
};
