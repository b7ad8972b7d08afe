// KAM_Vector: construction, dot product, scaling and filling.
#include "kernel/base/vector.h"

#include <algorithm>
#include <utility>

#include "kernel/base/kernel_constants.h"

KAM_Vector::KAM_Vector(uint32_t count, double fill) : m_count(count) {
    if (m_count > 0) {
        m_values = new double[m_count];
        std::fill_n(m_values, m_count, fill);
    }
}

KAM_Vector::KAM_Vector(const KAM_Vector& other) : m_count(other.m_count) {
    if (m_count > 0) {
        m_values = new double[m_count];
        std::copy_n(other.m_values, m_count, m_values);
    }
}

KAM_Vector::KAM_Vector(KAM_Vector&& other) noexcept
    : m_count(std::exchange(other.m_count, 0)), m_values(std::exchange(other.m_values, nullptr)) {}

KAM_Vector::~KAM_Vector() { delete[] m_values; }

KAM_Vector& KAM_Vector::operator=(const KAM_Vector& other) {
    if (this == &other) return *this;
    if (m_count != other.m_count) {
        // Allocate before freeing, so that a failed allocation leaves this vector as it was.
        double* values = other.m_count > 0 ? new double[other.m_count] : nullptr;
        delete[] m_values;
        m_values = values;
        m_count = other.m_count;
    }
    std::copy_n(other.m_values, m_count, m_values);
    return *this;
}

KAM_Vector& KAM_Vector::operator=(KAM_Vector&& other) noexcept {
    if (this != &other) {
        delete[] m_values;
        m_count = std::exchange(other.m_count, 0);
        m_values = std::exchange(other.m_values, nullptr);
    }
    return *this;
}

double KAM_Vector::Dot(const KAM_Vector& other) const {
    if (other.m_count < m_count) return KAM_UNSET_VALUE;
    double sum = 0.0;
    for (uint32_t i = 0; i < m_count; ++i) sum += m_values[i] * other.m_values[i];
    return sum;
}

KAM_Vector KAM_Vector::operator+(const KAM_Vector& other) const {
    if (other.m_count < m_count) return KAM_Vector();
    KAM_Vector result(*this);
    for (uint32_t i = 0; i < m_count; ++i) result.m_values[i] += other.m_values[i];
    return result;
}

KAM_Vector KAM_Vector::operator-(const KAM_Vector& other) const {
    if (other.m_count < m_count) return KAM_Vector();
    KAM_Vector result(*this);
    for (uint32_t i = 0; i < m_count; ++i) result.m_values[i] -= other.m_values[i];
    return result;
}

KAM_Vector KAM_Vector::Scaled(double scalar, const KAM_Vector& vector) {
    KAM_Vector result(vector);
    for (uint32_t i = 0; i < result.m_count; ++i) result.m_values[i] *= scalar;
    return result;
}

void KAM_Vector::Fill(double value) { std::fill_n(m_values, m_count, value); }
