// SPDX-License-Identifier: MIT
#include "simulation/Natural.h"

#include <algorithm>
#include <bit>

// Whole-number arithmetic of unbounded size for exact conversions and divisions, on a vector of
// 32-bit limbs with the least significant first. The highest limb is never zero and zero is the
// empty vector; BitLength and the comparison rely on this, so operations that can leave zero limbs
// on top end with trim. Products, sums and carries pass through 64-bit intermediates. PowerOfTen
// builds its result with MultiplyAdd, and DivideBits runs a binary long division from the shift,
// comparison and subtraction.
Natural::Natural(std::uint64_t value) {
    for (; value != 0; value >>= 32) {
        limbs_.push_back(static_cast<std::uint32_t>(value));
    }
}

void Natural::trim() {
    while (!limbs_.empty() && limbs_.back() == 0) {
        limbs_.pop_back();
    }
}

std::size_t Natural::BitLength() const {
    if (limbs_.empty()) {
        return 0;
    }
    // 2^32 has the limbs {0, 1}: 64 - 31 = 33 bits.
    return 32 * limbs_.size() - static_cast<std::size_t>(std::countl_zero(limbs_.back()));
}

// The top bit lands on bit 127, shorter numbers being shifted up. Bits that fall off the bottom
// are ORed into bit 0, so a later rounding can tell an exact tie from a value just above it. Zero
// gives 0.
SoftUInt128 Natural::Leading128() const {
    const std::size_t length = BitLength();
    SoftUInt128 leading = 0;
    bool sticky = false;
    for (std::size_t k = 0; k < limbs_.size(); ++k) {
        // Bit b of limb k is bit 32k + b of the number, bit 32k + b - length + 128 of the result.
        const std::int64_t shift =
            static_cast<std::int64_t>(32 * k + 128) - static_cast<std::int64_t>(length);
        const SoftUInt128 limb = limbs_[k];
        if (shift >= 0) {
            leading |= limb << shift;
        } else if (shift > -32) {
            // With 200 bits, limb 2 has shift -8: its upper 24 bits stay and its low 8 go to the
            // sticky bit.
            leading |= limb >> -shift;
            sticky |= (limbs_[k] & ((std::uint32_t{1} << -shift) - 1)) != 0;
        } else {
            sticky |= limbs_[k] != 0;
        }
    }
    return leading | static_cast<SoftUInt128>(sticky);
}

void Natural::MultiplyAdd(std::uint32_t factor, std::uint32_t addend) {
    std::uint64_t carry = addend;
    for (std::uint32_t& limb : limbs_) {
        // At most (2^32 - 1)^2 + 2^32 - 1, which fits 64 bits and leaves a carry below 2^32.
        const std::uint64_t value = std::uint64_t{limb} * factor + carry;
        limb = static_cast<std::uint32_t>(value);
        carry = value >> 32;
    }
    if (carry != 0) {
        limbs_.push_back(static_cast<std::uint32_t>(carry));
    }
    trim();
}

// Divides in place, from the top limb down, and returns the remainder; the divisor must not be 0.
std::uint32_t Natural::DivideBy(std::uint32_t divisor) {
    std::uint64_t remainder = 0;
    for (std::size_t k = limbs_.size(); k-- > 0;) {
        const std::uint64_t value = (remainder << 32) | limbs_[k];
        // The remainder is below the divisor, so this quotient fits one limb.
        limbs_[k] = static_cast<std::uint32_t>(value / divisor);
        remainder = value % divisor;
    }
    trim();
    return static_cast<std::uint32_t>(remainder);
}

void Natural::ShiftLeft(std::size_t bits) {
    if (limbs_.empty() || bits == 0) {
        return;
    }
    const std::size_t whole = bits / 32;
    const unsigned part = bits % 32;
    std::vector<std::uint32_t> shifted(limbs_.size() + whole + 1, 0);
    for (std::size_t k = 0; k < limbs_.size(); ++k) {
        // Widened first, so that part = 0 simply leaves the upper half zero.
        const std::uint64_t value = std::uint64_t{limbs_[k]} << part;
        shifted[k + whole] |= static_cast<std::uint32_t>(value);
        shifted[k + whole + 1] |= static_cast<std::uint32_t>(value >> 32);
    }
    limbs_ = std::move(shifted);
    trim();
}

void Natural::ShiftRight(std::size_t bits) {
    const std::size_t whole = bits / 32;
    if (whole >= limbs_.size()) {
        limbs_.clear();
        return;
    }
    const unsigned part = bits % 32;
    std::vector<std::uint32_t> shifted(limbs_.size() - whole, 0);
    for (std::size_t k = 0; k < shifted.size(); ++k) {
        std::uint64_t value = limbs_[k + whole];
        if (k + whole + 1 < limbs_.size()) {
            value |= std::uint64_t{limbs_[k + whole + 1]} << 32;
        }
        shifted[k] = static_cast<std::uint32_t>(value >> part);
    }
    limbs_ = std::move(shifted);
    trim();
}

Natural& Natural::operator+=(const Natural& other) {
    // The additional limb takes the last carry; trim drops it if unused.
    limbs_.resize(std::max(limbs_.size(), other.limbs_.size()) + 1, 0);
    std::uint64_t carry = 0;
    for (std::size_t k = 0; k < limbs_.size(); ++k) {
        const std::uint64_t value =
            limbs_[k] + carry + (k < other.limbs_.size() ? other.limbs_[k] : 0);
        limbs_[k] = static_cast<std::uint32_t>(value);
        carry = value >> 32;
    }
    trim();
    return *this;
}

// Needs *this >= other, since a borrow out of the top limb is dropped.
Natural& Natural::operator-=(const Natural& other) {
    std::int64_t borrow = 0;
    for (std::size_t k = 0; k < limbs_.size(); ++k) {
        const std::int64_t value = std::int64_t{limbs_[k]} - borrow -
                                   (k < other.limbs_.size() ? std::int64_t{other.limbs_[k]} : 0);
        limbs_[k] = static_cast<std::uint32_t>(value);
        borrow = value < 0 ? 1 : 0;
    }
    trim();
    return *this;
}

Natural operator*(const Natural& a, const Natural& b) {
    Natural product;
    if (a.IsZero() || b.IsZero()) {
        return product;
    }
    product.limbs_.assign(a.limbs_.size() + b.limbs_.size(), 0);
    for (std::size_t i = 0; i < a.limbs_.size(); ++i) {
        std::uint64_t carry = 0;
        for (std::size_t j = 0; j < b.limbs_.size(); ++j) {
            const std::uint64_t value =
                std::uint64_t{a.limbs_[i]} * b.limbs_[j] + product.limbs_[i + j] + carry;
            product.limbs_[i + j] = static_cast<std::uint32_t>(value);
            carry = value >> 32;
        }
        // No earlier row has reached this limb, so it is assigned, not added to.
        product.limbs_[i + b.limbs_.size()] = static_cast<std::uint32_t>(carry);
    }
    product.trim();
    return product;
}

std::strong_ordering operator<=>(const Natural& a, const Natural& b) {
    if (a.limbs_.size() != b.limbs_.size()) {
        return a.limbs_.size() <=> b.limbs_.size();
    }
    for (std::size_t k = a.limbs_.size(); k-- > 0;) {
        if (a.limbs_[k] != b.limbs_[k]) {
            return a.limbs_[k] <=> b.limbs_[k];
        }
    }
    return std::strong_ordering::equal;
}

Natural PowerOfTen(std::uint64_t exponent) {
    Natural power(1);
    // 10^9 is the largest power of ten in 32 bits; exponent 20 takes two of these steps and two by
    // 10.
    for (; exponent >= 9; exponent -= 9) {
        power.MultiplyAdd(1'000'000'000, 0);
    }
    for (; exponent > 0; --exponent) {
        power.MultiplyAdd(10, 0);
    }
    return power;
}

// Returns floor(remainder * 2^bits / divisor) and leaves the new remainder, so a further call
// continues the expansion. Needs remainder < divisor, so that one subtraction per bit suffices,
// and bits <= 128. For 1 / 3 and 4 bits: 0101 = 5, remainder 1, as 16 = 5 * 3 + 1.
SoftUInt128 DivideBits(Natural& remainder, const Natural& divisor, std::size_t bits) {
    SoftUInt128 quotient = 0;
    for (std::size_t k = 0; k < bits; ++k) {
        remainder.ShiftLeft(1);
        quotient <<= 1;
        if (remainder >= divisor) {
            remainder -= divisor;
            quotient |= 1;
        }
    }
    return quotient;
}
