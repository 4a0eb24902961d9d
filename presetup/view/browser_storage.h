#pragma once
// WebKit keeps a cache and site data (HSTS, storage salts, origins) under the user's cache and
// data folders, written by its helper processes even as the program ends. The notice writes no
// files and keeps nothing: before the window system and the browser start, those folders are
// pointed at a place where no folder can ever be made, and WebKit runs without keeping anything.
void KeepBrowserStorageOff();
