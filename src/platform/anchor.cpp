namespace engine { void platform_library_anchor() {} }
