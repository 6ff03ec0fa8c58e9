// SPDX-License-Identifier: MIT
#include "simulation/WideUnsigned.h"

#include <algorithm>
#include <bit>

namespace {

using Double = WideUInt128;

} // namespace

// Zero is kept as an empty limb vector, so a value of 0 pushes nothing. BitWidth, the comparison
// by size and the defaulted equality all rely on the top limb being nonzero, which is why the
// operations that can leave zeros on top end in trim().
WideUnsigned::WideUnsigned(std::uint64_t value) {
    if (value != 0) {
        limbs_.push_back(value);
    }
}

WideUnsigned WideUnsigned::PowerOfTwo(std::size_t shift) {
    WideUnsigned power(1);
    power.ShiftLeft(shift);
    return power;
}

std::size_t WideUnsigned::BitWidth() const {
    // Limbs {5, 1} give 64 * 1 + 1 = 65; zero has width 0.
    return limbs_.empty()
               ? 0
               : 64 * (limbs_.size() - 1) + static_cast<std::size_t>(std::bit_width(limbs_.back()));
}

bool WideUnsigned::Bit(std::size_t index) const {
    const std::size_t limb = index / 64;
    return limb < limbs_.size() && ((limbs_[limb] >> (index % 64)) & 1) != 0;
}

std::uint64_t WideUnsigned::BitsFrom(std::size_t index) const {
    const std::size_t limb = index / 64;
    const unsigned shift = index % 64;
    // Limbs past the top read as zero, so a window may reach over the end, as in Leading128 for a
    // one-limb number.
    const auto at = [&](std::size_t i) { return i < limbs_.size() ? limbs_[i] : 0; };
    // Must return here: with shift 0 the line below would shift a 64-bit value by 64, which is
    // undefined.
    if (shift == 0) {
        return at(limb);
    }
    return (at(limb) >> shift) | (at(limb + 1) << (64 - shift));
}

bool WideUnsigned::AnyBitBelow(std::size_t index) const {
    const std::size_t whole = std::min(index / 64, limbs_.size());
    for (std::size_t i = 0; i < whole; ++i) {
        if (limbs_[i] != 0) {
            return true;
        }
    }
    // The partial limb counts only if the clamp above did not cut `whole` short. Index 70 checks
    // limb 0 in full, then the low 6 bits of limb 1 with the mask 63.
    const unsigned rest = index % 64;
    return whole < limbs_.size() && whole == index / 64 && rest != 0 &&
           (limbs_[whole] & ((std::uint64_t{1} << rest) - 1)) != 0;
}

WideUInt128 WideUnsigned::Leading128() const {
    const std::size_t width = BitWidth();
    if (width <= 128) {
        // Moves the highest set bit to bit 127: the value 5 has width 3 and goes up by 125. Zero
        // would need a shift by 128, which is undefined, hence the precondition.
        return ((Double{BitsFrom(64)} << 64) | BitsFrom(0)) << (128 - width);
    }
    // For width 130 this is 2: bits 2 to 129 are taken, and bits 0 and 1 survive only as the OR
    // into bit 0.
    const std::size_t start = width - 128;
    return (Double{BitsFrom(start + 64)} << 64) | BitsFrom(start) |
           static_cast<Double>(AnyBitBelow(start));
}

WideUnsigned& WideUnsigned::operator+=(const WideUnsigned& other) {
    if (limbs_.size() < other.limbs_.size()) {
        limbs_.resize(other.limbs_.size(), 0);
    }
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < limbs_.size(); ++i) {
        const Double sum =
            Double{limbs_[i]} + (i < other.limbs_.size() ? other.limbs_[i] : 0) + carry;
        limbs_[i] = static_cast<std::uint64_t>(sum);
        carry = static_cast<std::uint64_t>(sum >> 64);
    }
    // No trim is needed: if the top limb wraps to 0, the carry of 1 becomes the new top limb.
    if (carry != 0) {
        limbs_.push_back(carry);
    }
    return *this;
}

WideUnsigned& WideUnsigned::operator-=(const WideUnsigned& other) {
    std::uint64_t borrow = 0;
    for (std::size_t i = 0; i < limbs_.size(); ++i) {
        const std::uint64_t subtrahend = i < other.limbs_.size() ? other.limbs_[i] : 0;
        // Wraps modulo 2^128 when it goes below zero, so a nonzero high half means a borrow: 0 - 1
        // leaves 2^64 - 1 in the limb and borrows 1. A borrow out of the last limb is dropped, so
        // the caller must keep other <= this.
        const Double difference = Double{limbs_[i]} - subtrahend - borrow;
        limbs_[i] = static_cast<std::uint64_t>(difference);
        borrow = static_cast<std::uint64_t>(difference >> 64) != 0 ? 1 : 0;
    }
    trim();
    return *this;
}

WideUnsigned& WideUnsigned::MultiplyBy(std::uint64_t factor) {
    std::uint64_t carry = 0;
    for (std::uint64_t& limb : limbs_) {
        // Cannot overflow: (2^64 - 1)^2 + (2^64 - 1) is still below 2^128.
        const Double product = Double{limb} * factor + carry;
        limb = static_cast<std::uint64_t>(product);
        carry = static_cast<std::uint64_t>(product >> 64);
    }
    if (carry != 0) {
        limbs_.push_back(carry);
    }
    // A factor of 0 leaves only zero limbs, which must go for IsZero to hold.
    trim();
    return *this;
}

WideUnsigned& WideUnsigned::DivideBy(std::uint64_t divisor) {
    Double remainder = 0;
    for (std::size_t i = limbs_.size(); i-- > 0;) {
        // Long division from the top limb down. The remainder is below the 64-bit divisor, so the
        // shift loses nothing and each partial quotient fits one limb. Limbs {0, 1} divided by 2
        // give 0 with remainder 1, then 2^63.
        const Double dividend = (remainder << 64) | limbs_[i];
        limbs_[i] = static_cast<std::uint64_t>(dividend / divisor);
        remainder = dividend % divisor;
    }
    trim();
    return *this;
}

WideUnsigned& WideUnsigned::ShiftLeft(std::size_t bits) {
    if (limbs_.empty()) {
        return *this;
    }
    const unsigned shift = bits % 64;
    if (shift != 0) {
        // Room for the bits that leave the top limb. The loop runs downwards so that limbs_[i - 1]
        // is still unshifted when it is read.
        limbs_.push_back(0);
        for (std::size_t i = limbs_.size(); i-- > 1;) {
            limbs_[i] = (limbs_[i] << shift) | (limbs_[i - 1] >> (64 - shift));
        }
        limbs_[0] <<= shift;
    }
    limbs_.insert(limbs_.begin(), bits / 64, 0);
    trim();
    return *this;
}

WideUnsigned& WideUnsigned::ShiftRight(std::size_t bits) {
    const std::size_t whole = bits / 64;
    // Everything is shifted out. This also keeps erase within the vector and back() below off an
    // empty one.
    if (whole >= limbs_.size()) {
        limbs_.clear();
        return *this;
    }
    limbs_.erase(limbs_.begin(), limbs_.begin() + static_cast<std::ptrdiff_t>(whole));
    const unsigned shift = bits % 64;
    if (shift != 0) {
        // Runs upwards, the reverse of ShiftLeft, because each limb takes its new high bits from
        // the still unshifted limb above.
        for (std::size_t i = 0; i + 1 < limbs_.size(); ++i) {
            limbs_[i] = (limbs_[i] >> shift) | (limbs_[i + 1] << (64 - shift));
        }
        limbs_.back() >>= shift;
    }
    trim();
    return *this;
}

WideUnsigned operator*(const WideUnsigned& a, const WideUnsigned& b) {
    WideUnsigned product;
    if (a.IsZero() || b.IsZero()) {
        return product;
    }
    product.limbs_.assign(a.limbs_.size() + b.limbs_.size(), 0);
    for (std::size_t i = 0; i < a.limbs_.size(); ++i) {
        std::uint64_t carry = 0;
        for (std::size_t j = 0; j < b.limbs_.size(); ++j) {
            // The largest case, (2^64 - 1)^2 + 2 * (2^64 - 1), is exactly 2^128 - 1, so product,
            // earlier rows and carry fit together.
            const Double sum = Double{a.limbs_[i]} * b.limbs_[j] + product.limbs_[i + j] + carry;
            product.limbs_[i + j] = static_cast<std::uint64_t>(sum);
            carry = static_cast<std::uint64_t>(sum >> 64);
        }
        // Earlier rows end one limb lower, so this limb is still 0 and can be assigned rather than
        // added to.
        product.limbs_[i + b.limbs_.size()] = carry;
    }
    product.trim();
    return product;
}

std::strong_ordering operator<=>(const WideUnsigned& a, const WideUnsigned& b) {
    // With no leading zero limbs, the number with more limbs is the larger one.
    if (a.limbs_.size() != b.limbs_.size()) {
        return a.limbs_.size() <=> b.limbs_.size();
    }
    for (std::size_t i = a.limbs_.size(); i-- > 0;) {
        if (a.limbs_[i] != b.limbs_[i]) {
            return a.limbs_[i] <=> b.limbs_[i];
        }
    }
    return std::strong_ordering::equal;
}

void WideUnsigned::trim() {
    while (!limbs_.empty() && limbs_.back() == 0) {
        limbs_.pop_back();
    }
}

WideUInt128 DivideBits(WideUnsigned& remainder, const WideUnsigned& divisor, std::size_t bits) {
    Double quotient = 0;
    for (std::size_t k = 0; k < bits; ++k) {
        remainder.ShiftLeft(1);
        quotient <<= 1;
        // The remainder was below the divisor before doubling, so it is now below twice the
        // divisor and one subtraction restores the invariant. Remainder 1, divisor 3 and 4 bits
        // give the quotient bits 0101, that is floor(16 / 3) = 5, and leave 1.
        if (remainder >= divisor) {
            remainder -= divisor;
            quotient |= 1;
        }
    }
    return quotient;
}
