#pragma once
// Money exact to the cent. Amounts are held as whole cents so sums never carry
// floating-point artefacts; shown as plain decimal text in the shortest form.

#include <QString>
#include <cstdint>
#include <optional>

namespace qv {

class Money {
public:
    constexpr Money() = default;
    static constexpr Money fromCents(std::int64_t cents) {
        Money m;
        m.cents_ = cents;
        return m;
    }
    // Rounds half to even at the cent; amounts read from REAL columns land exactly.
    static Money fromDouble(double value);
    // Accepts "12", "12.3", "-0.05", " 1200.50 "; more than two decimals are rounded
    // half to even. Empty text is zero. Returns nullopt for anything else, a comma
    // ("1,5" is no 15) and a sign alone among it.
    static std::optional<Money> parse(const QString &text);

    constexpr std::int64_t cents() const { return cents_; }
    double toDouble() const { return double(cents_) / 100.0; }
    // Shortest plain decimal: 12, 12.5, 12.05, -3.
    QString toText() const;
    // Always two decimals: 12.00 (receipts and vouchers).
    QString toFixed2() const;

    friend constexpr Money operator+(Money a, Money b) { return fromCents(a.cents_ + b.cents_); }
    friend constexpr Money operator-(Money a, Money b) { return fromCents(a.cents_ - b.cents_); }
    Money &operator+=(Money o) {
        cents_ += o.cents_;
        return *this;
    }
    Money &operator-=(Money o) {
        cents_ -= o.cents_;
        return *this;
    }
    friend constexpr bool operator==(Money a, Money b) { return a.cents_ == b.cents_; }
    friend constexpr auto operator<=>(Money a, Money b) { return a.cents_ <=> b.cents_; }

private:
    std::int64_t cents_ = 0;
};

}  // namespace qv
