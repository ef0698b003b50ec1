// Keeps the platform library non-empty until its first real source lands.
namespace win32 { void Placeholder() {} }
