#pragma once

#include "core/forms/validation/TValForm.h"

#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;
class TCurrencyEdit;
class TDefaultsEditorLogic;
class TMapComboBox;

// "Edit Field Defaults": the field defaults of one default template. Every
// data control is named after the deal field it defaults; its value is saved
// into Default.db the moment the control is left (an empty value removes the
// default). Every activation reloads all values from Default.db.
//
// The caller (template maintenance) makes it with the template's id and
// description, shows it modally (exec) and frees it.
class TEditDefaultsForm : public TValForm {
    Q_OBJECT
public:
    TEditDefaultsForm(int templateId, const QString& templateName, QWidget* parent = nullptr);
    ~TEditDefaultsForm() override;

    int TemplateId = 0;
    QString TemplateName;
    bool ValuesLoaded = false;
    bool RestoringZips = false;

    QTabWidget* FieldNotebook = nullptr;
    QPushButton* ExitButton = nullptr;

    // The insurer choice over `parent`: preselects `preselect` (a code);
    // answers true with the chosen code and name. The program registers the
    // ID selection dialog's insurer list here at start-up.
    using InsurerSelector =
        std::function<bool(QWidget* parent, const QString& preselect, QString& code, QString& name)>;
    static void setInsurerSelector(InsurerSelector selector);

    // The activation: fills the lists, loads every value, restores the ZIP
    // look-ups and applies the company type rules. Runs whenever the dialog
    // becomes active. Throws when a list file or the table cannot be read;
    // the activation hook then reports it once and stops loading (nothing
    // is saved from the dialog's controls until values have loaded).
    void Activate();
    // True after an activation failed: later activations do not retry.
    bool LoadFailed() const { return loadFailed_; }
    // Saves the default of a data control as when it is left.
    void SaveControl(QWidget* control);
    // The data control of that name (nullptr when none).
    QWidget* control(const QString& name) const;
    // The data controls in component order.
    const QList<QWidget*>& dataControls() const { return dataControls_; }
    // The insurer selection as asked from InsCo (fromCode false) or InsCode.
    void SelectInsurer(bool fromCode);

protected:
    void Activated() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int r) override;

private:
    struct ZipTargets {
        QLineEdit* zip;
        QComboBox* city;
        QLineEdit* state;
        TMapComboBox* county; // nullptr for the lessee and lienholder
    };

    void buildPages();
    QWidget* addPage(const QString& objectName, const QString& caption);
    QLineEdit* addEdit(QWidget* page, const QString& name, const QString& label, int maxLength, bool upper,
                       bool digits = false);
    TMapComboBox* addMap(QWidget* page, const QString& name, const QString& label, const QStringList& items = {});
    QComboBox* addList(QWidget* page, const QString& name, const QString& label, const QStringList& items,
                       bool editable);
    TCurrencyEdit* addMoney(QWidget* page, const QString& name, const QString& label);
    void addRow(QWidget* page, const QString& label, QWidget* field, QWidget* extra = nullptr);
    void registerControl(QWidget* control);
    void wireZip(const ZipTargets& targets);

    void fillLists();
    void loadValues();
    void restoreZips();
    void fillInsuranceCode();
    void applyCompanyType();
    void costExit();
    void zipChanged(const ZipTargets& targets);
    TDefaultsEditorLogic& logic();

    static QStringList tableLines(const QString& fileName);

    std::unique_ptr<TDefaultsEditorLogic> logic_;
    QList<QWidget*> dataControls_;
    QHash<QString, QWidget*> byName_;
    QList<ZipTargets> zips_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    bool loading_ = false;
    bool activating_ = false;
    bool loadFailed_ = false;
};
