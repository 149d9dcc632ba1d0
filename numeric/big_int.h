#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// Signed integers of any size, as many as the exact step-down needs: product, difference,
// and the quotient of a division known (or hoped) to be exact.

class BigInt {
public:
    BigInt() = default;

    // m * 2^shift, m an integer below 2^53 in magnitude, shift >= 0.
    static BigInt fromScaled(int64_t m, int shift)
    {
        BigInt r;
        r.negative_ = m < 0;
        uint64_t magnitude = m < 0 ? static_cast<uint64_t>(-m) : static_cast<uint64_t>(m);
        if (magnitude == 0) return BigInt{};
        const int limbShift = shift / 32;
        const int bitShift = shift % 32;
        r.limbs_.assign(static_cast<size_t>(limbShift), 0u);
        // magnitude < 2^53 shifted by < 32 bits fits 85 bits: three limbs.
        const unsigned __int128 wide = static_cast<unsigned __int128>(magnitude) << bitShift;
        r.limbs_.push_back(static_cast<uint32_t>(wide));
        r.limbs_.push_back(static_cast<uint32_t>(wide >> 32));
        r.limbs_.push_back(static_cast<uint32_t>(wide >> 64));
        r.trim();
        return r;
    }

    bool isZero() const { return limbs_.empty(); }

    // |x| < |y|.
    static bool lessInMagnitude(const BigInt& x, const BigInt& y) { return compareMagnitude(x.limbs_, y.limbs_) < 0; }

    static BigInt product(const BigInt& x, const BigInt& y)
    {
        BigInt r;
        if (x.isZero() || y.isZero()) return r;
        r.limbs_.assign(x.limbs_.size() + y.limbs_.size(), 0u);
        for (size_t i = 0; i < x.limbs_.size(); ++i) {
            uint64_t carry = 0;
            const uint64_t xi = x.limbs_[i];
            for (size_t j = 0; j < y.limbs_.size(); ++j) {
                const uint64_t t = xi * y.limbs_[j] + r.limbs_[i + j] + carry;
                r.limbs_[i + j] = static_cast<uint32_t>(t);
                carry = t >> 32;
            }
            r.limbs_[i + y.limbs_.size()] = static_cast<uint32_t>(carry);
        }
        r.negative_ = x.negative_ != y.negative_;
        r.trim();
        return r;
    }

    // x - y.
    static BigInt difference(const BigInt& x, const BigInt& y)
    {
        BigInt minusY = y;
        if (!minusY.isZero()) minusY.negative_ = !minusY.negative_;
        return sum(x, minusY);
    }

    // The quotient x / d into q when d != 0 divides x exactly; false (q unspecified)
    // otherwise. Hensel's division from the lowest limb, with d made odd first, checked by
    // multiplying back.
    static bool exactQuotient(const BigInt& x, const BigInt& d, BigInt& q)
    {
        if (d.isZero()) return false;
        q = BigInt{};
        if (x.isZero()) return true;
        const int dZeros = trailingZeroBits(d.limbs_);
        if (trailingZeroBits(x.limbs_) < dZeros) return false;
        std::vector<uint32_t> xs = shiftedRight(x.limbs_, dZeros);
        const std::vector<uint32_t> ds = shiftedRight(d.limbs_, dZeros);
        if (xs.size() < ds.size()) return false;
        uint32_t inverse = ds[0];  // ds[0] odd: Newton's iteration for 1 / ds[0] mod 2^32
        for (int i = 0; i < 5; ++i) inverse *= 2u - ds[0] * inverse;
        const size_t quotientSize = xs.size() - ds.size() + 1;
        q.limbs_.assign(quotientSize, 0u);
        for (size_t i = 0; i < quotientSize; ++i) {
            const uint32_t qi = xs[i] * inverse;
            q.limbs_[i] = qi;
            // xs -= qi * ds * 2^(32 i), wrapping above the top limb (the check below
            // catches a division that was not exact).
            uint64_t carry = 0;
            uint64_t borrow = 0;
            for (size_t j = 0; i + j < xs.size(); ++j) {
                uint64_t p = carry;
                if (j < ds.size()) p += static_cast<uint64_t>(qi) * ds[j];
                carry = p >> 32;
                const uint64_t sub = static_cast<uint32_t>(p) + borrow;
                const uint64_t limb = xs[i + j];
                xs[i + j] = static_cast<uint32_t>(limb - sub);
                borrow = limb < sub ? 1 : 0;
                if (j >= ds.size() && carry == 0 && borrow == 0) break;
            }
        }
        q.negative_ = x.negative_ != d.negative_;
        q.trim();
        const BigInt back = product(q, d);
        return back.negative_ == x.negative_ && back.limbs_ == x.limbs_;
    }

private:
    static int compareMagnitude(const std::vector<uint32_t>& x, const std::vector<uint32_t>& y)
    {
        if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
        for (size_t i = x.size(); i-- > 0;)
            if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
        return 0;
    }

    static BigInt sum(const BigInt& x, const BigInt& y)
    {
        if (x.isZero()) return y;
        if (y.isZero()) return x;
        BigInt r;
        if (x.negative_ == y.negative_) {
            const size_t size = std::max(x.limbs_.size(), y.limbs_.size());
            r.limbs_.assign(size + 1, 0u);
            uint64_t carry = 0;
            for (size_t i = 0; i < size; ++i) {
                const uint64_t t = carry + (i < x.limbs_.size() ? x.limbs_[i] : 0u) +
                                   (i < y.limbs_.size() ? y.limbs_[i] : 0u);
                r.limbs_[i] = static_cast<uint32_t>(t);
                carry = t >> 32;
            }
            r.limbs_[size] = static_cast<uint32_t>(carry);
            r.negative_ = x.negative_;
        } else {
            // Subtract the smaller magnitude from the larger; the sign is the larger's.
            const int c = compareMagnitude(x.limbs_, y.limbs_);
            if (c == 0) return BigInt{};
            const BigInt& big = c > 0 ? x : y;
            const BigInt& small = c > 0 ? y : x;
            r.limbs_.assign(big.limbs_.size(), 0u);
            int64_t borrow = 0;
            for (size_t i = 0; i < big.limbs_.size(); ++i) {
                int64_t t = static_cast<int64_t>(big.limbs_[i]) - borrow -
                            (i < small.limbs_.size() ? static_cast<int64_t>(small.limbs_[i]) : 0);
                borrow = t < 0 ? 1 : 0;
                if (t < 0) t += int64_t{1} << 32;
                r.limbs_[i] = static_cast<uint32_t>(t);
            }
            r.negative_ = big.negative_;
        }
        r.trim();
        return r;
    }

    static int trailingZeroBits(const std::vector<uint32_t>& v)
    {
        int bits = 0;
        for (uint32_t limb : v) {
            if (limb != 0) return bits + __builtin_ctz(limb);
            bits += 32;
        }
        return bits;
    }

    static std::vector<uint32_t> shiftedRight(const std::vector<uint32_t>& v, int bits)
    {
        const size_t limbShift = static_cast<size_t>(bits / 32);
        const int bitShift = bits % 32;
        std::vector<uint32_t> r(v.begin() + static_cast<std::ptrdiff_t>(limbShift), v.end());
        if (bitShift != 0) {
            for (size_t i = 0; i < r.size(); ++i) {
                const uint32_t high = i + 1 < r.size() ? r[i + 1] : 0u;
                r[i] = (r[i] >> bitShift) | (high << (32 - bitShift));
            }
        }
        while (!r.empty() && r.back() == 0) r.pop_back();
        return r;
    }

    void trim()
    {
        while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
        if (limbs_.empty()) negative_ = false;
    }

    bool negative_ = false;
    std::vector<uint32_t> limbs_;  // magnitude, lowest limb first, no zero limb on top
};
