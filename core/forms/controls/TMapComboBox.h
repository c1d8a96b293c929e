#pragma once

#include <QComboBox>

class DropDownTabKey;
#include <functional>

// A drop-down list of coded choices: each item is "Description|CODE"; the
// description is shown and compared, the code is stored (see MapItemList).
// The box is owner-drawn: the open list shows descriptions; the closed box
// shows the description, or the code with DisplayMappedCode.
//
// Events (see ControlEvents.h): changed() is the old OnChange and fires only
// for the clerk's actions (picking an item, the clear key); SelectCode,
// SelectDescription, ClearSelection and setCurrentIndex by the program do not
// fire it.
class TMapComboBox : public QComboBox {
    Q_OBJECT
public:
    enum CharCase { ecNormal, ecUpperCase, ecLowerCase };

    explicit TMapComboBox(QWidget* parent = nullptr);

    // --- settings -------------------------------------------------------------
    bool AllowClearKey() const { return allowClearKey_; }
    void setAllowClearKey(bool on) { allowClearKey_ = on; }
    bool AutoDropDown() const { return autoDropDown_; }
    void setAutoDropDown(bool on) { autoDropDown_ = on; }
    CharCase charCase() const { return charCase_; }
    void setCharCase(CharCase c) { charCase_ = c; }
    bool DisplayMappedCode() const { return displayMappedCode_; }
    void setDisplayMappedCode(bool on);
    // The least width of the open list (-1: the box's); the list is wider
    // still where an item needs it (DropDownListWidth).
    int DroppedWidth() const { return droppedWidth_; }
    void SetDroppedWidth(int width);
    bool ExitOnTab() const { return exitOnTab_; }
    void setExitOnTab(bool on) { exitOnTab_ = on; }
    bool MapList() const { return mapList_; }
    void setMapList(bool on);
    QString Delimiter() const { return delimiter_; }
    void setDelimiter(const QString& d) { delimiter_ = d; }
    // OnBuildList: fired once the form has loaded the box (Loaded).
    std::function<void(TMapComboBox*)> OnBuildList;

    // --- operations -------------------------------------------------------------
    QStringList items() const;
    // The code of the first item whose description equals `description`
    // (MapList off: the box's text).
    QString CodeOfDescription(const QString& description) const;
    // Selects the first item with that code; no match clears the selection.
    void SelectCode(const QString& code);
    // The shown text up to the delimiter (MapList off: the text).
    QString SelectedDescription() const;
    // Selects the first item with that description; no match leaves the selection.
    void SelectDescription(const QString& description);
    // No item selected, empty text.
    void ClearSelection();
    // The text the closed box shows for the current item.
    QString closedText() const;
    // The text an item shows in the open list.
    QString listText(int index) const;
    // The form has finished building the box: fires OnBuildList (once).
    void Loaded();
    bool isLoaded() const { return loaded_; }
    // Set to AdjustToContents, the box is as wide as the longest text it
    // shows closed (the description, or the code with DisplayMappedCode),
    // not as the "Description|CODE" item it holds.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void changed();
    // The list is about to drop down: a listener may rebuild the items.
    void listOpening();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showPopup() override;
    void showEvent(QShowEvent* event) override;

private:
    bool allowClearKey_ = true;
    bool autoDropDown_ = true;
    CharCase charCase_ = ecNormal;
    bool displayMappedCode_ = false;
    int droppedWidth_ = -1;
    bool exitOnTab_ = true;
    bool mapList_ = true;
    QString delimiter_ = QStringLiteral("|");
    bool loaded_ = false;
    DropDownTabKey* tabKey_ = nullptr;

    // The box's size for its widest shown text, or `base` when it is sized
    // some other way.
    QSize fitToShownTexts(QSize base) const;
};
