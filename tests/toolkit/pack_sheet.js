// Packs the pictures of the folders named into one sheet with the real packer
// (free-tex-packer-core, from the project's package lock), as a modder's
// packing step would: node pack_sheet.js MODULES OUT OPTIONS.json FOLDER...
// Each picture is named FOLDER/NAME, as the packer's folder option shows it.
'use strict';
const fs = require('fs');
const path = require('path');

const [modules, out, optionsJson, ...folders] = process.argv.slice(2);
const pack = require(path.join(modules, 'free-tex-packer-core'));

const images = [];
for (const folder of folders) {
    for (const name of fs.readdirSync(folder).sort()) {
        images.push({path: path.basename(folder) + '/' + name, contents: fs.readFileSync(path.join(folder, name))});
    }
}
const options = Object.assign({textureName: path.basename(out)}, JSON.parse(optionsJson));
pack(images, options, (files, error) => {
    if (error) {
        console.error('packing failed:', error);
        process.exit(1);
    }
    for (const file of files) {
        fs.writeFileSync(path.join(path.dirname(out), file.name), file.buffer);
    }
});
