// fflate's minified browser build, made a module for the page: its wrapper
// hands what it exports to a CommonJS `module`, which is this one's.
const module = { exports: {} };
const exports = module.exports;
