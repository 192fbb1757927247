// The translation unit that compiles the libraries' shared precompiled header (cmake/DnTargets.cmake).
