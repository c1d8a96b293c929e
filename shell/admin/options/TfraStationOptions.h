#pragma once

#include <QModelIndex>
#include <QWidget>
#include <memory>

class OptionsModel;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QTableView;
class StationList;
namespace db {
class DataSetModel;
}

// The options dialog's "Station" page: the station type, the registration
// processing type and the list of stations (StationList), all locked until
// the support password is given; the two support switches and the remote
// title clerk filters. The station type rule: an F and I station processes in
// two steps, a remote title clerk station has filters, only a central title
// clerk station adds and deletes stations.
class TfraStationOptions : public QWidget {
    Q_OBJECT
public:
    explicit TfraStationOptions(OptionsModel& model, QWidget* parent = nullptr);
    ~TfraStationOptions() override;

    QPushButton *btnPassword = nullptr, *btnFilters = nullptr, *AddButton = nullptr, *DeleteButton = nullptr;
    QGroupBox *RegProcGroup = nullptr, *TypeGroup = nullptr, *gbStations = nullptr;
    QButtonGroup *regProcButtons = nullptr, *typeButtons = nullptr;
    QRadioButton* typeRadios[5] = {};
    QCheckBox *chkbxFWWS = nullptr, *chkbxEnCorr = nullptr;
    QTableView* DisplayGrid = nullptr;

    // Opens the station list and shows the stored types, locked.
    void Load();
    // Puts the chosen types into the model.
    void Collect();
    // Shows the stored types again (the dialog shown).
    void ShowStoredTypes();
    // Posts or drops the station row being edited.
    void PostOrCancel();
    // The dialog's OK: the first row's rule, then the row posted.
    void StoreStations();
    // The station type rule (radios, processing type, stations group).
    void ApplyStationTypeRule();
    // The support password button's work.
    void PasswordClick();

signals:
    // The station type chosen now is (or is not) an F and I station.
    void fnIStationChosen(bool fnI);
    // The support password was given; `support`: by the support user.
    void unlocked(bool support);

private:
    QGroupBox* buildRegProc();
    QGroupBox* buildTypes();
    QGroupBox* buildStations();
    void openStations();
    bool isCurrentPage() const;
    // The station grid's cursor moved: the row left is posted (row-level).
    void stationRowLeft(const QModelIndex& current, const QModelIndex& previous);

    OptionsModel& model_;
    std::unique_ptr<StationList> stations_;
    db::DataSetModel* stationModel_ = nullptr;
    bool returningToRow_ = false;
    int storedStationType_ = 0;
    int storedRegProc_ = 1;
};
