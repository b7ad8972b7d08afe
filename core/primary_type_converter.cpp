// The byte-order converters of the binary stream, and the Encode/Decode of each number type.
#include "core/primary_type_converter.h"

#include <atomic>
#include <bit>
#include <cstring>

namespace {

// The converter lives for the whole process, so that installing it again never frees one that a
// stream on some thread still uses.
KAM_PrimaryTypeConverter& HostConverter() {
    if constexpr (std::endian::native == std::endian::little) {
        static KAM_TrivialPrimaryTypeConverter converter;
        return converter;
    } else {
        static KAM_SwappingPrimaryTypeConverter converter;
        return converter;
    }
}

std::atomic<KAM_PrimaryTypeConverter*> g_converter{nullptr};
std::atomic<bool> g_checkPassed{false};

template <class T>
T Reversed(const T* value, unsigned char (&scratch)[8]) {
    static_assert(sizeof(T) <= 8);
    std::memcpy(scratch, value, sizeof(T));
    for (std::size_t i = 0; i < sizeof(T) / 2; ++i) {
        unsigned char c = scratch[i];
        scratch[i] = scratch[sizeof(T) - 1 - i];
        scratch[sizeof(T) - 1 - i] = c;
    }
    T out;
    std::memcpy(&out, scratch, sizeof(T));
    return out;
}

}  // namespace

KAM_PrimaryTypeConverter::KAM_PrimaryTypeConverter()
    : m_sizeShort(int(sizeof(int16_t))),
      m_sizeInt(int(sizeof(int32_t))),
      m_sizeLong(int(sizeof(int32_t))),
      m_sizeInt64(int(sizeof(int64_t))),
      m_sizeFloat(int(sizeof(float))),
      m_sizeDouble(int(sizeof(double))) {}

int16_t KAM_SwappingPrimaryTypeConverter::ConvertShort(const int16_t* v) { return Reversed(v, m_scratch); }
int32_t KAM_SwappingPrimaryTypeConverter::ConvertInt(const int32_t* v) { return Reversed(v, m_scratch); }
int32_t KAM_SwappingPrimaryTypeConverter::ConvertLong(const int32_t* v) { return Reversed(v, m_scratch); }
int64_t KAM_SwappingPrimaryTypeConverter::ConvertInt64(const int64_t* v) { return Reversed(v, m_scratch); }
float KAM_SwappingPrimaryTypeConverter::ConvertFloat(const float* v) { return Reversed(v, m_scratch); }
double KAM_SwappingPrimaryTypeConverter::ConvertDouble(const double* v) { return Reversed(v, m_scratch); }

bool InitPrimaryTypeConverter() {
    g_checkPassed.store(false);
    KAM_PrimaryTypeConverter* converter = &HostConverter();
    g_converter.store(converter);
    const bool passed = converter->SizeOfShort() <= 2 && converter->SizeOfInt() <= 4 && converter->SizeOfLong() <= 8 &&
                        converter->SizeOfInt64() <= 8 && converter->SizeOfFloat() == 4 &&
                        converter->SizeOfDouble() == 8;
    g_checkPassed.store(passed);
    return passed;
}

bool IsPrimaryTypeCheckPassed() { return g_checkPassed.load(); }

KAM_PrimaryTypeConverter& GetPrimaryTypeConverter() {
    KAM_PrimaryTypeConverter* converter = g_converter.load();
    if (!converter) {
        InitPrimaryTypeConverter();
        converter = g_converter.load();
    }
    return *converter;
}

int EncodeInt(int32_t value, unsigned char* buffer) {
    const uint32_t u = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) buffer[i] = static_cast<unsigned char>(u >> (8 * i));
    return 4;
}

int DecodeInt(const unsigned char* buffer, int32_t& value) {
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= uint32_t(buffer[i]) << (8 * i);
    value = static_cast<int32_t>(u);
    return 4;
}

int EncodeUInt(uint32_t value, unsigned char* buffer) {
    for (int i = 0; i < 4; ++i) buffer[i] = static_cast<unsigned char>(value >> (8 * i));
    return 4;
}

int DecodeUInt(const unsigned char* buffer, uint32_t& value) {
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= uint32_t(buffer[i]) << (8 * i);
    value = u;
    return 4;
}

int EncodeLong(int32_t value, unsigned char* buffer) {
    EncodeInt(value, buffer);
    for (int i = 4; i < 8; ++i) buffer[i] = 0;  // zero padding, also for negative values
    return 8;
}

int DecodeLong(const unsigned char* buffer, int32_t& value) {
    for (int i = 4; i < 8; ++i)
        if (buffer[i] != 0) return KAM_BadPadding;
    return DecodeInt(buffer, value) + 4;
}

int EncodeFloat(float value, unsigned char* buffer) {
    const float converted = GetPrimaryTypeConverter().ConvertFloat(&value);
    std::memcpy(buffer, &converted, 4);
    return 4;
}

int DecodeFloat(const unsigned char* buffer, float& value) {
    float raw;
    std::memcpy(&raw, buffer, 4);
    value = GetPrimaryTypeConverter().ConvertFloat(&raw);
    return 4;
}

int EncodeDouble(double value, unsigned char* buffer) {
    KAM_PrimaryTypeConverter& converter = GetPrimaryTypeConverter();
    if (converter.SizeOfDouble() <= 0) return 0;
    const double converted = converter.ConvertDouble(&value);
    std::memcpy(buffer, &converted, 8);
    return 8;
}

int DecodeDouble(const unsigned char* buffer, double& value) {
    double raw;
    std::memcpy(&raw, buffer, 8);
    value = GetPrimaryTypeConverter().ConvertDouble(&raw);
    return 8;
}
