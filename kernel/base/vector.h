// KAM_Vector: a run-time sized vector of doubles for the dense matrix and the fits.
#pragma once

#include <cstdint>

// A fixed-size vector of doubles: the storage of the dense matrix and the point type of fits whose
// dimension is known only at run time.
class KAM_Vector {
public:
    // Construction
    KAM_Vector() = default;
    KAM_Vector(uint32_t count, double fill);
    KAM_Vector(const KAM_Vector& other);
    KAM_Vector(KAM_Vector&& other) noexcept;
    ~KAM_Vector();
    // Reuses the storage when the counts agree, else reallocates to the other's count.
    KAM_Vector& operator=(const KAM_Vector& other);
    KAM_Vector& operator=(KAM_Vector&& other) noexcept;

    // Queries; indices below Count() only.
    uint32_t Count() const { return m_count; }
    bool IsEmpty() const { return m_count == 0; }
    double operator[](uint32_t i) const { return m_values[i]; }
    double& operator[](uint32_t i) { return m_values[i]; }
    const double* Data() const { return m_values; }
    double* Data() { return m_values; }

    // Arithmetic over this vector's count. The right operand must be at least as long: when it is
    // shorter, Dot answers the unset value and the sum and difference an empty vector.
    double Dot(const KAM_Vector& other) const;
    KAM_Vector operator+(const KAM_Vector& other) const;
    KAM_Vector operator-(const KAM_Vector& other) const;
    // scalar * vector[i] for every value of the vector.
    static KAM_Vector Scaled(double scalar, const KAM_Vector& vector);

    // Edits
    void Fill(double value);

private:
    uint32_t m_count = 0;
    double* m_values = nullptr;
};
