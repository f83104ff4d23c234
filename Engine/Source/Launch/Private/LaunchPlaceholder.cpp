namespace { [[maybe_unused]] int GPlaceholderLaunch = 0; }
