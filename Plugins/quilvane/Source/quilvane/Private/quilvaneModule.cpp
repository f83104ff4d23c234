namespace { [[maybe_unused]] int GPlaceholder = 0; }
