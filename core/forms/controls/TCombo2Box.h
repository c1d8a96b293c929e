#pragma once

#include <QComboBox>

class DropDownTabKey;
#include <QStringList>
#include <functional>

// A plain editable combo box with the keyboard conveniences of the map combo
// box (clear key, drop-down on the first key of an empty box) and an item
// list built when the form has loaded it. The stored value is the text of the
// selected item.
//
// Events (see ControlEvents.h): changed() is the old OnChange and fires only
// for the clerk's actions (picking, typing, the clear key).
class TCombo2Box : public QComboBox {
    Q_OBJECT
public:
    enum CharCase { ecNormal, ecUpperCase, ecLowerCase };

    explicit TCombo2Box(QWidget* parent = nullptr);

    bool AllowClearKey() const { return allowClearKey_; }
    void setAllowClearKey(bool on) { allowClearKey_ = on; }
    bool AutoDropDown() const { return autoDropDown_; }
    void setAutoDropDown(bool on) { autoDropDown_ = on; }
    CharCase charCase() const { return charCase_; }
    void setCharCase(CharCase c) { charCase_ = c; }
    // The least width of the open list (-1: the box's); the list is wider
    // still where an item needs it (DropDownListWidth).
    int DroppedWidth() const { return droppedWidth_; }
    void SetDroppedWidth(int width) { droppedWidth_ = width; }
    // Stored settings without behaviour of their own.
    bool CaseSensitive() const { return caseSensitive_; }
    void setCaseSensitive(bool on) { caseSensitive_ = on; }
    bool InputPresorted() const { return inputPresorted_; }
    void setInputPresorted(bool on) { inputPresorted_ = on; }
    bool ExitOnTab() const { return exitOnTab_; }
    void setExitOnTab(bool on) { exitOnTab_ = on; }
    QString Delimiter() const { return delimiter_; }
    void setDelimiter(const QString& d) { delimiter_ = d; }
    // A private list kept for the box's lifetime, free for its owner's use.
    QStringList& List() { return list_; }

    std::function<void(TCombo2Box*)> OnBuildList;
    void Loaded();

signals:
    void changed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showPopup() override;
    void showEvent(QShowEvent* event) override;

private:
    bool allowClearKey_ = true;
    bool autoDropDown_ = true;
    bool caseSensitive_ = true;
    bool inputPresorted_ = true;
    bool exitOnTab_ = true;
    CharCase charCase_ = ecNormal;
    int droppedWidth_ = -1;
    QString delimiter_ = QStringLiteral("|");
    QStringList list_;
    bool loaded_ = false;
    DropDownTabKey* tabKey_ = nullptr;
};
