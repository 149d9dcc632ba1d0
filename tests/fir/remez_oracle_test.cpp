// The Remez exchange against two references:
//  - designs computed by scipy.signal.remez (tests/reference/remez_cases.txt), which must agree
//    within 1e-10 of the largest coefficient;
//  - a plain scalar evaluation of the same formulas, written below without any of the
//    engine's shortcuts (every value computed where it is used), which the engine must match
//    bit for bit. The engine computes the weighted errors ahead of
//    the search in vectorised blocks, on several threads, and reads cosines from tables; none
//    of that may change a single bit of the result.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "fir/remez.h"

namespace {

// Feeds the same filter requests to the engine and to ScalarRemez, then compares result codes and
// the bytes of the coefficients. Requests come from a reference file, a seeded random generator
// and a few fixed lists. Inside the oracle, design() builds the grid and a first set of extremal
// points, exchange() fits a response through the set and lets search() move it, and coefficients()
// turns the last fit into an impulse response. These steps share the member arrays, so they must
// run in that order. Even the order of additions matters, since another order rounds differently.
struct DesignRequest {
    int length = 0;
    int density = 16;
    std::vector<double> edges;  // 2 per band
    std::vector<double> desired;
    std::vector<double> deviations;
};

// The band count comes from desired; edges must hold twice as many values and deviations just as
// many.
int bandsOf(const DesignRequest& s) { return static_cast<int>(s.desired.size()); }

RemezResult designLarge(const DesignRequest& s, std::vector<double>& out)
{
    out.assign(s.length, 0.0);
    return remezDesignLarge(bandsOf(s), s.length, s.edges.data(), s.desired.data(), s.deviations.data(), out.data(),
                            s.density);
}

RemezResult designFixed(const DesignRequest& s, std::vector<double>& out)
{
    out.assign(s.length, 0.0);
    return remezDesignFixed(bandsOf(s), s.length, s.edges.data(), s.desired.data(), s.deviations.data(), out.data(),
                            s.density);
}

std::string describe(const DesignRequest& s)
{
    // Seventeen significant digits bring back the same double when read again, so a failing
    // request can be copied into a test unchanged.
    std::ostringstream text;
    text.precision(17);
    text << "length " << s.length << " density " << s.density << " edges";
    for (double e : s.edges) text << ' ' << e;
    text << " desired";
    for (double d : s.desired) text << ' ' << d;
    text << " deviations";
    for (double d : s.deviations) text << ' ' << d;
    return text.str();
}

// A random request of the kind the design driver can pass: 1 to 8 bands with ascending
// edges in 0 .. 0.5, some bands reduced to a single frequency, some transitions of zero width
// (which the engine refuses), desired amplitudes from a few typical values, deviations from
// 1e-4 to 0.2.
DesignRequest randomRequest(std::mt19937& random, int longest)
{
    auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(random); };
    auto chance = [&](double p) { return uniform(0.0, 1.0) < p; };
    DesignRequest s;
    // Six requests in ten are short, which gives the fixed-size entry point enough work. The
    // longest length must be at least 61, or the second distribution has an empty range.
    s.length = chance(0.6) ? std::uniform_int_distribution<int>(3, 60)(random)
                           : std::uniform_int_distribution<int>(61, longest)(random);
    const int densities[] = {16, 32, 64};
    s.density = densities[std::uniform_int_distribution<int>(0, 2)(random)];
    const int bands = std::uniform_int_distribution<int>(1, 8)(random);
    std::vector<double> points(2 * bands);
    for (double& p : points) p = uniform(0.0, 0.5);
    // Sorting makes consecutive pairs into ascending bands that do not overlap.
    std::sort(points.begin(), points.end());
    if (chance(0.6)) points.front() = 0.0;
    if (chance(0.6)) points.back() = 0.5;
    for (int b = 0; b < bands; ++b) {
        // Both changes may hit one band. With points 0.1, 0.2, 0.3, 0.4 and b = 1, the first gives
        // 0.3 to 0.3 and the second then moves the lower edge to 0.2, leaving a band from 0.2 to
        // 0.3. The order stays ascending either way.
        if (chance(0.1)) points[2 * b + 1] = points[2 * b];           // a band of one frequency
        if (b > 0 && chance(0.1)) points[2 * b] = points[2 * b - 1];  // no transition band
    }
    const double amplitudes[] = {0.0, 1.0, 0.5, 2.0};
    for (int b = 0; b < bands; ++b) {
        s.desired.push_back(chance(0.8) ? amplitudes[std::uniform_int_distribution<int>(0, 3)(random)]
                                        : uniform(0.0, 3.0));
        // The exponent is drawn evenly, so small deviations are as common per decade as large
        // ones.
        s.deviations.push_back(std::pow(10.0, uniform(-4.0, std::log10(0.2))));
    }
    s.edges = points;
    return s;
}

constexpr double TWO_PI = 6.28318530717958647692528676655900577;
constexpr double PI = 3.14159265358979323846264338327950288;

// ---- The scalar oracle ------------------------------------------------------------------
// Arrays are indexed from 1, as the engine's are. Nothing is cached: every abscissa and every
// error is computed where it is used.
class ScalarRemez {
public:
    // Writes to out only on success; on any refusal the caller's vector keeps what it held.
    int design(const DesignRequest& request, std::vector<double>& out)
    {
        const int L = request.length;
        const int B = static_cast<int>(request.desired.size());
        // Bands that touch or overlap are outside the engine's inputs.
        for (int b = 1; b < B; ++b)
            if (!(request.edges[2 * b] > request.edges[2 * b - 1])) return REMEZ_NO_CONVERGENCE;
        // r_ is the number of distinct coefficients of a symmetric filter, 11 for length 21 and 15
        // for length 30. The fit needs one point more, because the deviation is also unknown.
        r_ = L / 2 + L % 2;
        n_ = r_ + 1;
        const double df = 0.5 / (static_cast<double>(request.density) * r_);

        // Band weights.
        double smallest = 1.0e10;
        for (double dev : request.deviations) smallest = std::min(smallest, 1.0 / dev);

        // The dense grid, its desired values and weights, and the first extremal set.
        f_.assign(1, 0.0);
        D_.assign(1, 0.0);
        W_.assign(1, 0.0);
        for (int b = 0; b < B; ++b) {
            // Weights are relative to the smallest: deviations 0.01 and 0.05 give 100 and 20,
            // hence 5 and 1. Dividing twice, instead of once by a product, is part of the rounding
            // to be matched.
            const double weight = 1.0 / request.deviations[b] / smallest;
            double f = request.edges[2 * b];
            const double upper = request.edges[2 * b + 1];
            for (;;) {
                // The point is stored before the limit is tested, so a band of one frequency still
                // gets its point.
                f_.push_back(f);
                D_.push_back(request.desired[b]);
                W_.push_back(weight);
                // The frequency is accumulated, not computed as start plus a multiple of df,
                // because the two round differently.
                f = f + df;
                if (f > upper) break;
            }
            // The last point is moved onto the band edge. From 0 to 0.2 in steps of 0.03, the
            // points end at 0.18, which becomes 0.2.
            f_.back() = upper;
        }
        G_ = static_cast<int>(f_.size()) - 1;
        if (L % 2 == 0) {
            // An even-length response contains the factor cos(pi f), which is zero at 0.5. A last
            // point that close is dropped before the desired values are divided by the factor; the
            // weights are multiplied by it so that the weighted error keeps its meaning.
            if (f_[G_] > 0.5 - df) --G_;
            for (int l = 1; l <= G_; ++l) {
                const double gamma = std::cos(PI * f_[l]);
                D_[l] = D_[l] / gamma;
                W_[l] = W_[l] * gamma;
            }
        }
        // An even length whose only grid point was just dropped ends here.
        if (G_ < 1) return REMEZ_NO_CONVERGENCE;
        e_.assign(n_ + 2, 0);
        // Spreads the first set evenly over the grid. With r_ = 11 and 101 points, t is about 9.09
        // and the set starts 1, 10, 19; the last entry is then set to the end of the grid.
        const double t = static_cast<double>(G_ - 1) / r_;
        for (int j = 1; j <= r_; ++j) e_[j] = static_cast<int>((j - 1) * t) + 1;
        e_[n_] = G_;

        // x_ has one entry more than lambda_ and y_, for the end marker that coefficients() puts
        // there.
        x_.assign(n_ + 2, 0.0);
        lambda_.assign(n_ + 1, 0.0);
        y_.assign(n_ + 1, 0.0);
        if (!exchange()) return REMEZ_NO_CONVERGENCE;
        std::vector<double> h = coefficients(L);
        // No coefficient of a design exceeds ten times the largest desired amplitude plus the
        // largest deviation; one that does (or is not finite) is no design.
        double amplitude = 0.0, deviation = 0.0;
        for (int b = 0; b < B; ++b) {
            amplitude = std::max(amplitude, std::fabs(request.desired[b]));
            deviation = std::max(deviation, request.deviations[b]);
        }
        // The comparison is negated so that a NaN, which compares false with everything, is
        // refused too.
        for (int k = 1; k <= r_; ++k)
            if (!(std::fabs(h[k]) <= 10.0 * (amplitude + deviation))) return REMEZ_NO_CONVERGENCE;
        out.assign(L, 0.0);
        // Each value is written at both mirrored places. For length 21 and k = 11 both are
        // out[10], the middle tap.
        for (int k = 1; k <= r_; ++k) {
            out[k - 1] = h[k];
            out[L - k] = h[k];
        }
        return REMEZ_OK;
    }

private:
    // Barycentric interpolation through the points x_ with values y_. At a point of the set the
    // division is by zero, so coefficients() takes y_ directly when it is that close.
    double response(double f) const
    {
        const double xf = std::cos(TWO_PI * f);
        double p = 0.0;
        double d = 0.0;
        for (int j = 1; j <= n_; ++j) {
            const double c = lambda_[j] / (xf - x_[j]);
            d = d + c;
            p = p + c * y_[j];
        }
        return p / d;
    }

    // The signed, weighted error at grid index l. At the points of the current set it alternates
    // in sign with size delta, apart from rounding.
    double error(int l) const { return (response(f_[l]) - D_[l]) * W_[l]; }

    double lagrange(int k, int m) const
    {
        // Factors are taken in strides of m, mixing near and distant points so that the running
        // product is less likely to overflow or underflow. With m = 3 the order is 1, 4, 7, ...,
        // then 2, 5, 8, ..., then 3, 6, 9, ....
        double product = 1.0;
        for (int i = 1; i <= m; ++i)
            for (int j = i; j <= n_; j += m)
                if (j != k) product = product * (2.0 * (x_[k] - x_[j]));
        // Caps the weight at 100000 and avoids a division by zero. A small negative product also
        // becomes the positive floor. The scipy comparison needs cases in which the engine's floor
        // count is zero.
        if (std::fabs(product) < 1.0e-5) product = 1.0e-5;
        return 1.0 / product;
    }

    // The exchange iterations. Returns false when the deviation falls.
    bool exchange()
    {
        const int n = n_;
        std::vector<int>& e = e_;
        // Below any deviation magnitude, so the first pass cannot be taken for a fall.
        double previous = -1.0;
        for (int iteration = 1; iteration <= 25; ++iteration) {
            // An upper limit for the search around the last point. It is set again on every pass
            // because search() also uses this slot for a candidate outside the set.
            e[n + 1] = G_ + 1;
            for (int j = 1; j <= n; ++j) x_[j] = std::cos(TWO_PI * f_[e[j]]);
            const int m = (r_ - 1) / 15 + 1;
            for (int k = 1; k <= n; ++k) lambda_[k] = lagrange(k, m);
            double num = 0.0;
            double den = 0.0;
            double s = 1.0;
            for (int j = 1; j <= n; ++j) {
                num = num + lambda_[j] * D_[e[j]];
                den = den + s * lambda_[j] / W_[e[j]];
                s = -s;
            }
            double delta = num / den;
            // nu takes the sign out of delta: -0.02 gives nu = 1 and 0.02 gives nu = -1, and in
            // both cases delta becomes 0.02.
            const double nu = delta > 0.0 ? -1.0 : 1.0;
            delta = -nu * delta;
            s = nu;
            for (int j = 1; j <= n; ++j) {
                // The fit passes alternately above and below the desired value by delta over the
                // weight, starting on the side given by nu.
                y_[j] = D_[e[j]] + s * delta / W_[e[j]];
                s = -s;
            }
            if (delta < previous) return false;
            previous = delta;

            switch (search(delta, nu)) {
            case Outcome::Final: return true;
            case Outcome::Again: break;
            }
        }
        // Running out of passes still counts as success. x_, lambda_ and y_ then belong to the
        // last fit, although e_ has already moved on.
        return true;
    }

    enum class Outcome { Final, Again };

    // The search for the new extremal set, as a machine of the states the engine names.
    Outcome search(double delta, double nu)
    {
        const int n = n_;
        const int r = r_;
        std::vector<int>& e = e_;
        int j = 1, klow = 0, changes = 0, kup = 0, l = 0;
        // The candidates outside the set: 1 one below the first point, 6 none there, and 10 more
        // when one lies above the last point.
        int outside = 0;
        // The first and last points before any move, needed later to bound the search outside the
        // set.
        int k1 = e[1], kn = e[n];
        // Starts as the opposite of nu because AroundPoint flips it first. For the first point it
        // is then nu, which makes sigma times the error positive there.
        double sigma = -nu, sigma1 = 0.0, v = 0.0, y1 = 0.0, ynz = 0.0;
        // A success also raises v, so each further step of a climb must beat the previous one.
        // Calls therefore cannot be repeated or reordered freely.
        auto improves = [&](int point) {
            const double level = sigma * error(point);
            if (level > v) {
                v = level;
                return true;
            }
            return false;
        };
        enum State {
            NextPoint,
            AroundPoint,
            ClimbUp,
            LookDown,
            ClimbDown,
            NothingBelow,
            KeepPoint,
            LookBelowFirst,
            OutsideClimbed,
            LookAboveLast,
            FinishSearch,
            TakeAboveLast
        };
        State at = NextPoint;
        for (;;) {
            switch (at) {
            case NextPoint:
                // j is n + 1 after the last regular point. A climb outside the set starts at n + 1
                // and leaves n + 2, which leads to OutsideClimbed.
                if (j == n + 1) {
                    ynz = v;
                    at = LookBelowFirst;
                } else {
                    at = j > n + 1 ? OutsideClimbed : AroundPoint;
                }
                break;
            case AroundPoint:
                kup = e[j + 1];
                l = e[j] + 1;
                sigma = -sigma;
                // v still holds the peak reached at the first point, to be compared later with
                // candidates at the far end.
                if (j == 2) y1 = v;
                v = delta;
                at = (l < kup && improves(l)) ? ClimbUp : LookDown;
                break;
            case ClimbUp:
                l = l + 1;
                while (l < kup && improves(l)) l = l + 1;
                // l has gone one step too far. From point 40 with rises at 41, 42 and 43, the loop
                // stops at 44 and the point becomes 43.
                e[j] = l - 1;
                klow = l - 1;
                j = j + 1;
                changes = changes + 1;
                at = NextPoint;
                break;
            case LookDown:
                l = e[j] - 1;
                for (;;) {
                    if (l <= klow) {
                        at = NothingBelow;
                        break;
                    }
                    if (improves(l)) {
                        at = ClimbDown;
                        break;
                    }
                    // Once some point has moved in this pass, one failed step down is enough.
                    // Before that, the look goes on down to klow.
                    if (changes > 0) {
                        at = KeepPoint;
                        break;
                    }
                    l = l - 1;
                }
                break;
            case ClimbDown:
                l = l - 1;
                while (l > klow && improves(l)) l = l - 1;
                // The old position is saved before it is overwritten: the next point may search
                // down only as far as where this one stood.
                klow = e[j];
                e[j] = l + 1;
                j = j + 1;
                changes = changes + 1;
                at = NextPoint;
                break;
            case NothingBelow:
                if (changes > 0) {
                    klow = e[j];
                    j = j + 1;
                    changes = changes + 1;
                    at = NextPoint;
                    break;
                }
                at = KeepPoint;
                // Starts two above the point, since the one directly above was already tried in
                // AroundPoint.
                for (l = e[j] + 2; l < kup; ++l) {
                    if (improves(l)) {
                        at = ClimbUp;
                        break;
                    }
                }
                break;
            case KeepPoint:
                klow = e[j];
                j = j + 1;
                at = NextPoint;
                break;
            case LookBelowFirst:
                // Takes the outer of the old and new positions, so the search outside covers just
                // the grid beyond both.
                k1 = std::min(k1, e[1]);
                kn = std::max(kn, e[n]);
                sigma1 = sigma;
                sigma = -nu;
                kup = k1;
                // A new point below the first would push out the last one, so it must beat the
                // last point's peak, by a small margin against rounding. Its sign is opposite to
                // the first point's to keep the alternation.
                v = ynz * 1.00001;
                outside = 1;
                at = LookAboveLast;
                for (l = 1; l < kup; ++l) {
                    if (improves(l)) {
                        // Sends the climb to the spare slot e[n + 1], leaving the regular points
                        // untouched.
                        j = n + 1;
                        at = ClimbUp;
                        break;
                    }
                }
                if (at == LookAboveLast) outside = 6;
                break;
            case OutsideClimbed:
                if (outside > 9) {
                    at = TakeAboveLast;
                    break;
                }
                // A point above the last must now beat the candidate below as well as the first
                // point.
                if (v > y1) y1 = v;
                k1 = e[n + 1];
                at = LookAboveLast;
                break;
            case LookAboveLast: {
                klow = kn;
                sigma = -sigma1;
                v = y1 * 1.00001;
                bool found = false;
                // Scans from the top of the grid down, so the climb that follows goes down too,
                // towards kn.
                for (l = G_; l > klow; --l) {
                    if (improves(l)) {
                        found = true;
                        break;
                    }
                }
                if (found) {
                    j = n + 1;
                    // Turns 1 into 11 or 6 into 16; OutsideClimbed reads anything above 9 as a
                    // candidate found above.
                    outside = outside + 10;
                    at = ClimbDown;
                    break;
                }
                if (outside == 6) {
                    at = FinishSearch;
                    break;
                }
                // Shifts the set up to admit the point below, and the last point drops out. Going
                // from the top down keeps values from being overwritten before they are copied.
                for (int i = r; i >= 1; --i) e[i + 1] = e[i];
                e[1] = k1;
                return Outcome::Again;
            }
            // No point moved and none was found outside: the set has settled.
            case FinishSearch: return changes > 0 ? Outcome::Again : Outcome::Final;
            case TakeAboveLast:
                kn = e[n + 1];
                // Shifts the set down, dropping the first point. A candidate found below is
                // dropped with it, so the one above wins.
                for (int i = 1; i <= r; ++i) e[i] = e[i + 1];
                e[n] = kn;
                return Outcome::Again;
            }
        }
    }

    // The cosine coefficients of the final response and the impulse response; returns H(1..r).
    std::vector<double> coefficients(int L)
    {
        const int r = r_;
        const int n = n_;
        const double f1 = f_[1];
        // Lies below any cosine, so the walk through x_ ends here at the latest.
        x_[n + 1] = -2.0;
        const int cn = 2 * r - 1;
        const double delta = 1.0 / cn;
        const bool skip = (f_[1] < 0.01 && f_[G_] > 0.5) || r <= 3;
        double aa = 0.0, bb = 0.0;
        if (!skip) {
            const double c1 = std::cos(TWO_PI * f_[1]);
            const double c2 = std::cos(TWO_PI * f_[G_]);
            // aa and bb map the cosines of the grid's ends to 1 and -1. A grid from 0 to 0.25 has
            // cosines 1 and 0, so aa = 2 and bb = -1. The samples then lie inside the designed
            // range.
            aa = 2.0 / (c1 - c2);
            bb = -(c1 + c2) / (c1 - c2);
        }
        std::vector<double> A(r + 2, 0.0);
        int l = 1;
        for (int j = 1; j <= r; ++j) {
            double ft = (j - 1) * delta;
            double xt = std::cos(TWO_PI * ft);
            if (!skip) {
                xt = (xt - bb) / aa;
                // Rounding may carry the mapped value just past 1 or -1, where acos would give
                // NaN.
                ft = std::acos(std::max(-1.0, std::min(1.0, xt))) / TWO_PI;
            }
            for (;;) {
                const double xe = x_[l];
                // Samples and points both run from high to low cosine, so l advances without
                // starting over. Within 1e-6 of a point its y_ is used, otherwise the response is
                // evaluated.
                if (xt > xe || l == n + 1) {
                    if (xt - xe < 1.0e-6) {
                        A[j] = y_[l];
                    } else {
                        f_[1] = ft;
                        A[j] = response(f_[1]);
                    }
                    break;
                }
                if (xe - xt < 1.0e-6) {
                    A[j] = y_[l];
                    break;
                }
                l = l + 1;
            }
            // Steps back one point, because the next sample may still lie nearest to the one just
            // passed.
            if (l > 1) l = l - 1;
        }
        f_[1] = f1;

        std::vector<double> alpha(r + 3, 0.0), p(r + 3, 0.0), q(r + 3, 0.0);
        for (int j = 1; j <= r; ++j) {
            double sum = 0.0;
            for (int k = 1; k <= r - 1; ++k) {
                // cos(k phi), phi = 2 pi (j - 1) / cn, taken at the reduced angle 2 pi m / cn.
                const int m = static_cast<int>((static_cast<long long>(k) * (j - 1)) % cn);
                sum = sum + A[k + 1] * std::cos(static_cast<double>(m) * TWO_PI / cn);
            }
            alpha[j] = A[1] + 2.0 * sum;
        }
        for (int j = 2; j <= r; ++j) alpha[j] = 2.0 * alpha[j] / cn;
        alpha[1] = alpha[1] / cn;
        // Undoes the stretch of the cosine axis: a recurrence rewrites the series in the mapped
        // variable as cosines of the real frequency. A is reused as scratch, since its samples are
        // no longer needed.
        if (!skip) {
            p[1] = 2.0 * alpha[r] * bb + alpha[r - 1];
            p[2] = 2.0 * aa * alpha[r];
            q[1] = alpha[r - 2] - alpha[r];
            for (int j = 2; j <= r - 1; ++j) {
                if (j == r - 1) {
                    // The last step uses half the factors.
                    aa = 0.5 * aa;
                    bb = 0.5 * bb;
                }
                p[j + 1] = 0.0;
                for (int k = 1; k <= j; ++k) {
                    A[k] = p[k];
                    p[k] = 2.0 * bb * A[k];
                }
                p[2] = p[2] + 2.0 * aa * A[1];
                for (int k = 1; k <= j - 1; ++k) p[k] = p[k] + q[k] + aa * A[k + 1];
                for (int k = 3; k <= j + 1; ++k) p[k] = p[k] + aa * A[k - 1];
                if (j != r - 1) {
                    for (int k = 1; k <= j; ++k) q[k] = -A[k];
                    q[1] = q[1] + alpha[r - 1 - j];
                }
            }
            for (int j = 1; j <= r; ++j) alpha[j] = p[j];
        }

        std::vector<double> h(r + 1, 0.0);
        // An odd length has its middle tap in alpha[1] and half of each other term on either side.
        // An even length also multiplies in cos(pi f), which blends neighbouring terms: h[2] is a
        // quarter of alpha[r - 1] + alpha[r].
        if (L % 2 == 1) {
            for (int j = 1; j <= r - 1; ++j) h[j] = 0.5 * alpha[r + 1 - j];
            h[r] = alpha[1];
        } else {
            h[1] = 0.25 * alpha[r];
            for (int j = 2; j <= r - 1; ++j) h[j] = 0.25 * (alpha[r + 1 - j] + alpha[r + 2 - j]);
            h[r] = 0.5 * alpha[1] + 0.25 * alpha[2];
        }
        return h;
    }

    // Half length, size of the extremal set and last usable grid index. f_, D_ and W_ run along
    // the grid; e_ holds grid indices, and x_, lambda_ and y_ belong to the points it named when
    // the pass began.
    int r_ = 0, n_ = 0, G_ = 0;
    std::vector<double> f_, D_, W_, x_, lambda_, y_;
    std::vector<int> e_;
};

bool sameBits(const std::vector<double>& a, const std::vector<double>& b)
{
    // Compares bytes because == would accept 0.0 for -0.0 and reject equal NaNs. The size test
    // comes first so that memcmp stays within both arrays.
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

// ---- scipy reference designs -------------------------------------------------------------

struct ReferenceCase {
    // Becomes part of the test's name, so it must be unique and made of characters googletest
    // accepts there.
    std::string name;
    DesignRequest request;
    std::vector<double> coefficients;
};

// A missing file gives an empty list, not an error; the IsPresent test notices that.
std::vector<ReferenceCase> readReferenceCases()
{
    std::vector<ReferenceCase> cases;
    std::ifstream in(std::string(REFERENCE_DIR) + "/remez_cases.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        ReferenceCase c;
        int bands = 0;
        fields >> c.name >> c.request.length >> c.request.density >> bands;
        auto readDoubles = [&](std::vector<double>& to, int count) {
            to.resize(count);
            for (double& v : to) fields >> v;
        };
        readDoubles(c.request.edges, 2 * bands);
        readDoubles(c.request.desired, bands);
        readDoubles(c.request.deviations, bands);
        readDoubles(c.coefficients, c.request.length);
        // A line with too few or unreadable numbers leaves the stream failed and is left out.
        if (fields) cases.push_back(c);
    }
    return cases;
}

void PrintTo(const ReferenceCase& c, std::ostream* os) { *os << c.name; }

class ScipyReference : public ::testing::TestWithParam<ReferenceCase> {};

TEST_P(ScipyReference, AgreesWithScipyAndBitForBitWithTheScalarEvaluation)
{
    const ReferenceCase& c = GetParam();
    std::vector<double> ours;
    const RemezResult result = designLarge(c.request, ours);
    ASSERT_EQ(result.code, REMEZ_OK);
    ASSERT_EQ(ours.size(), c.coefficients.size());
    EXPECT_EQ(result.floorCount, 0) << "scipy has no floor; choose another case";
    double largest = 0.0;
    for (double v : c.coefficients) largest = std::max(largest, std::fabs(v));
    for (size_t k = 0; k < ours.size(); ++k)
        ASSERT_NEAR(ours[k], c.coefficients[k], 1e-10 * largest) << "coefficient " << k;

    std::vector<double> oracle;
    ASSERT_EQ(ScalarRemez().design(c.request, oracle), REMEZ_OK);
    EXPECT_TRUE(sameBits(ours, oracle));
}

INSTANTIATE_TEST_SUITE_P(Designs, ScipyReference, ::testing::ValuesIn(readReferenceCases()),
                         [](const ::testing::TestParamInfo<ReferenceCase>& info) { return info.param.name; });

TEST(ScipyReferenceData, IsPresent) { EXPECT_GE(readReferenceCases().size(), 24u); }

// ---- random requests ---------------------------------------------------------------

TEST(ScalarEvaluation, RandomRequestsGiveTheSameResultCodeAndBits)
{
    std::mt19937 random(20240611);
    const int designs = 300;
    int succeeded = 0;
    for (int i = 0; i < designs; ++i) {
        const DesignRequest request = randomRequest(random, 600);
        std::vector<double> ours, oracle;
        const int code = request.length <= 49 ? designFixed(request, ours).code : designLarge(request, ours).code;
        const int oracleCode = ScalarRemez().design(request, oracle);
        ASSERT_EQ(code, oracleCode) << describe(request);
        if (code == REMEZ_OK) {
            ++succeeded;
            ASSERT_TRUE(sameBits(ours, oracle)) << describe(request);
        }
    }
    EXPECT_GT(succeeded, designs / 10);  // the comparison must not be vacuous
}

// Requests on which one search finds both a candidate below the first extremal point and one
// above the last: the one above enters the set. Few requests reach that decision (about one
// random request in 4000), so these are kept by name.
TEST(ScalarEvaluation, ACandidateAboveTheLastPointWinsOverOneBelowTheFirst)
{
    const DesignRequest requests[] = {
        {28,
         16,
         {0.067976905007486058, 0.10105793551001099, 0.27088055270499978, 0.33319081608594608, 0.44559638428973314,
          0.45040879209905943},
         {0.41423136073954991, 1.0, 0.0},
         {0.0023403105581245665, 0.041275518978674826, 0.048278949673849464}},
        {22,
         64,
         {0.02544652410462285, 0.073966899201069983, 0.18828296242428466, 0.32043943154263554, 0.36396779749907693,
          0.36615420127198217, 0.46424126206510075, 0.47627445825389797},
         {1.0, 0.0, 0.0, 1.0},
         {0.0083816372141958355, 0.08639259392600436, 0.050948610890189719, 0.0015364750315215339}},
        {16,
         16,
         {0.023318815014238523, 0.030781536773132199, 0.10498165759130834, 0.35061539809030101, 0.42862802685880369,
          0.456925390899317},
         {0.0, 1.0, 0.11821149391711129},
         {0.099241217566792772, 0.090631496541337425, 0.068275630819596075}},
        {29,
         64,
         {0.087270633924136531, 0.11983609180129172, 0.17393345324405565, 0.34578609489009049, 0.4011921005374588,
          0.41780479911515017},
         {0.0, 1.0, 0.0},
         {0.034803612079249695, 0.058293521424801167, 0.0051264926664924574}},
    };
    for (const DesignRequest& request : requests) {
        std::vector<double> ours, oracle;
        ASSERT_EQ(designFixed(request, ours).code, REMEZ_OK) << describe(request);
        ASSERT_EQ(ScalarRemez().design(request, oracle), REMEZ_OK) << describe(request);
        EXPECT_TRUE(sameBits(ours, oracle)) << describe(request);
    }
}

TEST(ScalarEvaluation, LongDesignsOnAllThreadsGiveTheSameBits)
{
    // Long enough that the whole grid is computed by worker threads.
    const DesignRequest lowPass{2001, 16, {0.0, 0.2, 0.2 + 5.0 / 2001, 0.5}, {1.0, 0.0}, {0.01, 0.01}};
    const DesignRequest bandPass{1200, 32, {0.0, 0.1, 0.11, 0.3, 0.31, 0.5}, {0.0, 1.0, 0.0}, {0.01, 0.05, 0.001}};
    for (const DesignRequest& request : {lowPass, bandPass}) {
        std::vector<double> ours, oracle;
        const int code = designLarge(request, ours).code;
        const int oracleCode = ScalarRemez().design(request, oracle);
        ASSERT_EQ(code, oracleCode) << describe(request);
        if (code == REMEZ_OK) {
            EXPECT_TRUE(sameBits(ours, oracle)) << describe(request);
        }
    }
}

}  // namespace
