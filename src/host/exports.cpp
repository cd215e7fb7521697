// The module's three entry points, the only symbols it exports.
