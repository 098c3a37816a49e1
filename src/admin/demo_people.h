#pragma once
// Made-up people for demo data: Chinese names, 18-digit ID numbers whose birth date,
// sex and check digit agree, mobile numbers, addresses and car plates. Everything is
// drawn from the caller's random generator, so a seed gives the same people again.

#include <QDate>
#include <QSet>
#include <QString>
#include <random>
#include <unordered_set>

namespace qv::admin {

// Check character of an 18-digit ID number from its first 17 digits
// (ISO 7064 MOD 11-2): '0'-'9' or 'X'. Returns '\0' when the input is not 17 digits.
QChar idNumberCheckCharacter(const QString &first17);
// Birth date and sex an 18-digit ID number carries (invalid date when it carries none).
QDate birthOf(const QString &idNumber);
bool isMale(const QString &idNumber);

class PeopleFactory {
public:
    explicit PeopleFactory(std::mt19937 &rng) : rng_(rng) {}

    int uniform(int lo, int hi);  // inclusive
    bool chance(double p);

    QString name(bool male);
    // A name no earlier call of uniqueName returned (coaches are known by name).
    QString uniqueName(bool male);
    // An ID number not handed out before by this factory. local chooses a district of
    // the school's own city; otherwise a place elsewhere in the country.
    QString idNumber(const QDate &birth, bool male, bool local);
    // Keeps an ID number given elsewhere from being handed out.
    void reserve(const QString &idNumber);
    // Region code (first 6 digits) -> address of that place, with street and number.
    QString address(const QString &idNumber);
    QString postcode(const QString &idNumber);
    QString mobile();
    // Training-car plate of the city, ending in "学"; unique within this factory.
    QString plate();
    QString engineNumber();
    QString vin();

private:
    std::mt19937 &rng_;
    std::unordered_set<qint64> ids_;
    QSet<QString> names_;
    QSet<QString> plates_;
    QSet<QString> vins_;
};

}  // namespace qv::admin
