export const { zipSync } = module.exports;
