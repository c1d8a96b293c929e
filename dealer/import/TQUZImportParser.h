#pragma once

#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

// Turns one deal returned by the deal-import service (a line of Name=Value
// pairs in the service's vocabulary) into the registration field values of
// one staging row, following the map file "QUZImport.ini" of the program
// folder:
//
//   [FieldMap]   deal value name = registration field      (always)
//   [LeaseOwner] as FieldMap                                (IsLeaseDeal "True")
//   [CoOwner1]   as FieldMap                                (IsLeaseDeal not "True")
//   [CoOwner2]   as FieldMap                                (always)
//   [CalcFields] registration field = Function,Arg1|Arg2... (always)
//
// Sections apply in that order; a later assignment to a field replaces the
// earlier value. A deal value the line lacks reads as empty. Money is exact
// decimal ("19.99" gives 1999 cents).
//
// A lease keeps its lessees' names in LeaseName, the second lessee after
// "#", and LeaseFirstName and LeaseMiddleName are the second lessee's
// customer ID and date of birth (LesseeColumns). The shipped map gives them
// so: GetLesseeNames joins the buyer's and the co-buyer's names, and the
// co-buyer's licence is the second lessee's customer ID. Older maps (and
// dealers' own maps made after them) name the lessee's first and middle
// name LeaseFirstName and LeaseMiddleName: a name mapped there, or given by
// a name function, goes in front of LeaseName and leaves those columns
// empty; a customer ID or a date a function gives them stays. The owner of
// a lease is its lessor alone: an owner count the map gives a lease (the
// buyers the service counts, who are the lessees) is "1"; a lease naming a
// second lessee has two lessees, whatever count the service gave. Two
// lessees' names too long for LeaseName together are never cut: the
// co-lessee goes whole into the columns where a deal-file import leaves a
// second lessee (LesseeColumns' Imported*), and the import run tells the
// clerk.
class TQUZImportParser {
public:
    // The map file of the program folder.
    static QString DefaultIniFileName();

    // Reads the map file once. Missing() tells whether it was found.
    explicit TQUZImportParser(const QString& iniFileName = DefaultIniFileName());

    bool Missing() const { return missing_; }
    const QString& IniFileName() const { return iniFileName_; }

    // The returned line: items separated by commas; a value holding commas,
    // blanks or quotes is in double quotes ("SMITH, JR" stays one value).
    void SetDealLine(const QString& line);
    // The deal's value of `name` (empty when the line lacks it).
    QString DealValue(const QString& name) const;

    // Fills FieldValues from the deal. False when a computed field failed
    // (a number or year that is no number); the output is then incomplete
    // and the deal is to be skipped. Error() then says which and why.
    bool Parse();
    const QList<QPair<QString, QString>>& FieldValues() const { return fieldValues_; }
    QString FieldValue(const QString& field) const;
    const QString& Error() const { return error_; }

    // ---- the computed fields' rules ----------------------------------------------
    // "1500.5" -> 150050; "" -> 0; raises std::invalid_argument for no number.
    static qint64 Cents(const QString& amount);
    // Date re-formatting from "MMDDYYYY" or "YYYY-MM-DD" to "YYYYMMDD"; any
    // other target leaves the value; any other source gives empty.
    static QString ConvertDate(const QString& value, const QString& sourceFormat, const QString& targetFormat);
    // Today with its year replaced by `year` (29 February becomes the 28th in
    // a year without one); "YYYYMMDD" only, else empty. Raises for no year.
    static QString YearToCurrDateStr(const QString& year, const QString& targetFormat);
    // A lease's lessees as LeaseName keeps them: the lessee's whole name,
    // and with a co-lessee named "#" and the co-lessee's ("CHIDI A
    // OKAFOR#ADA OKAFOR"); each name's parts joined by one blank.
    static QString LesseeNames(const QString& first, const QString& middle, const QString& last,
                               const QString& coFirst, const QString& coMiddle, const QString& coLast);

private:
    // What a value stands for where the second lessee's columns take it:
    // a name, or what those columns hold (a customer ID, a date).
    enum class Kind { Name, IdOrDate };
    void Assign(const QString& field, const QString& value, Kind kind = Kind::Name);
    // The lessee's first and middle name the map gave put in front of
    // LeaseName, and out of the second lessee's columns.
    void KeepLesseeNameWhole();
    // A lease's owner count, when the map gave one, is "1"; its lessee
    // count is "2" when LeaseName names a second lessee.
    void KeepLeaseCounts();
    void ComputeField(const QString& field, const QString& definition);
    bool IsLease() const;

    QString iniFileName_;
    bool missing_ = false;
    QList<QPair<QString, QStringList>> sections_; // section name -> its Key=Value lines
    QList<QPair<QString, QString>> dealValues_;
    QList<QPair<QString, QString>> fieldValues_;
    // The fields whose value a customer-ID or date function gave, in lower case.
    QSet<QString> idsAndDates_;
    QString error_;
};

// The Key=Value lines of `section` (name without regard to case) of an INI
// file, in file order; empty lines and ";" comments skipped.
QStringList ReadIniSectionLines(const QString& path, const QString& section);
