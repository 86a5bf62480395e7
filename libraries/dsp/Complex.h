/*
 * A small value type for complex numbers whose arithmetic operators are friends that take both
 * operands by copy, usable in constant expressions.
 */
#pragma once

#include <cmath>

namespace quor
{
// Minimal complex number: plain arithmetic without scaling or special cases.
template <typename T>
struct Complex
{
    T re {};
    T im {};

    constexpr Complex() = default;
    constexpr Complex (T real, T imaginary = T {}) : re (real), im (imaginary) {}

    T magnitude() const noexcept { return std::sqrt (re * re + im * im); }

    friend constexpr Complex operator+ (Complex a, Complex b) noexcept { return { a.re + b.re, a.im + b.im }; }
    friend constexpr Complex operator- (Complex a, Complex b) noexcept { return { a.re - b.re, a.im - b.im }; }
    friend constexpr Complex operator* (Complex a, Complex b) noexcept
    {
        return { a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re };
    }
    friend constexpr Complex operator/ (Complex a, Complex b) noexcept
    {
        // Multiplies by the conjugate of b and divides by |b|^2, so a zero divisor makes d zero
        // and the result follows float division by zero.
        const T d = b.re * b.re + b.im * b.im;
        return { (a.re * b.re + a.im * b.im) / d, (a.im * b.re - a.re * b.im) / d };
    }
    // The defaulted comparison compares re and then im exactly.
    friend constexpr bool operator== (Complex a, Complex b) noexcept = default;
};
} // namespace quor
