namespace { [[maybe_unused]] int GPlaceholderEngine = 0; }
