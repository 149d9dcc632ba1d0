#include "numeric/fft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <vector>

namespace {

std::complex<long double> directDft(const std::vector<double>& x, int k)
{
    const long double n = static_cast<long double>(x.size());
    std::complex<long double> sum = 0;
    for (std::size_t m = 0; m < x.size(); ++m) {
        // Reduce k*m modulo n first so that the angle stays small and exact.
        const long double angle = -2.0L * std::numbers::pi_v<long double> *
                                  static_cast<long double>((static_cast<std::size_t>(k) * m) % x.size()) / n;
        sum += static_cast<long double>(x[m]) * std::polar(1.0L, angle);
    }
    return sum;
}

TEST(Fft, TablesHoldBitReversalAndHalfCircleTwiddles)
{
    const FftTables& t = fftTables();
    EXPECT_EQ(t.bitReverse[1], 4096);
    EXPECT_EQ(t.bitReverse[6], 0b0110000000000);
    EXPECT_EQ(t.bitReverse[8191], 8191);
    EXPECT_EQ(t.cos[0], 1.0);
    EXPECT_EQ(t.negSin[2048], -1.0);
    EXPECT_NEAR(t.cos[1024], std::sqrt(0.5), 1e-16);
}

TEST(Fft, AgreesWithADirectDftForEveryPowerOfTwo)
{
    const FftTables& t = fftTables();
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    for (int n : {2, 4, 8, 64, 1024, 8192}) {
        std::vector<double> x(static_cast<std::size_t>(n));
        for (double& v : x) v = value(rng);
        std::vector<double> re(n), im(n);
        ASSERT_EQ(fftRadix2(n, x.data(), re.data(), im.data(), t.bitReverse, t.cos, t.negSin, FFT_TABLE_SIZE), 0);
        const int stride = n > 64 ? 37 : 1;
        for (int k = 0; k < n; k += stride) {
            const auto expected = directDft(x, k);
            EXPECT_NEAR(re[k], static_cast<double>(expected.real()), 1e-12 * n) << "n " << n << " k " << k;
            EXPECT_NEAR(im[k], static_cast<double>(expected.imag()), 1e-12 * n) << "n " << n << " k " << k;
        }
    }
}

TEST(Fft, RefusesSizesOutsideTheTables)
{
    const FftTables& t = fftTables();
    std::vector<double> x(16384), re(16384), im(16384);
    for (int n : {0, 1, 3, 1000, 16384})
        EXPECT_EQ(fftRadix2(n, x.data(), re.data(), im.data(), t.bitReverse, t.cos, t.negSin, FFT_TABLE_SIZE), -1) << n;
}

TEST(Fft, ComplexTransformAgreesWithTheRealOneOnRealInput)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    for (int n : {2, 16, 8192}) {
        std::vector<double> x(static_cast<std::size_t>(n)), zeros(x.size(), 0.0);
        for (double& v : x) v = value(rng);
        std::vector<double> re(x.size()), im(x.size()), cre(x.size()), cim(x.size());
        ASSERT_EQ(fftRadix2(n, x.data(), re.data(), im.data()), 0);
        ASSERT_EQ(fftComplex(n, x.data(), zeros.data(), cre.data(), cim.data()), 0);
        EXPECT_EQ(re, cre) << n;
        EXPECT_EQ(im, cim) << n;
    }
    EXPECT_EQ(fftComplex(3, nullptr, nullptr, nullptr, nullptr), -1);
}

}  // namespace
