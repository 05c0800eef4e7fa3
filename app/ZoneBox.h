#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>

class QComboBox;
class QSortFilterProxyModel;

// How a zone stands in the settings dialog's zone box: its city, the region after it, and its
// UTC offset at the moment given, "Berlin — Europe (UTC+01:00)"; an id without a region shows
// as itself, "UTC (UTC+00:00)".
QString ZoneEntryText(const QByteArray& zone, const QDateTime& at);
// Text as the zone search compares it: without accents, in one letter case.
QString FoldedForSearch(const QString& text);

// The zone box's list and its search. The box lists the local time (id empty) first, then
// every zone Qt knows, by current offset and then by name; typing any part of a zone's city,
// region, id or name in the user's language (ignoring case and accents) offers the zones that
// hold it. Leaving the field with text that names exactly one zone takes that zone; text that
// names none (or several) is refused: the field is marked and the zone in force stays.
class TZoneBox : public QObject {
public:
    TZoneBox(QComboBox* box, const QString& localTime);

    // The entry of a zone id, added where the list has none (Qt may list it under another id).
    int RowOf(const QByteArray& zone);
    // Makes a row the current one, its text shown from the start (the city) where it is wider
    // than the field.
    void Select(int row);
    // The rows whose search text holds the text, folded.
    QList<int> Matches(const QString& text) const;
    // Whether the last text the user left in the field was refused.
    bool Refused() const { return refused_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void addZone(const QByteArray& zone, const QDateTime& now);
    void take();
    void markRefused(bool refused);
    void fitPopup();

    QComboBox* box_;
    QSortFilterProxyModel* filter_;
    bool refused_ = false;
};
