#pragma once

#include <QJsonObject>
#include <QString>

// Reading written documents back with tools other than the ones that wrote them.

// The first sheet of an .xlsx file (python3's zipfile and XML reader): {"sheets": [...],
// "cells": {"A1": {"kind": "text"|"number"|"integer"|"date"|"datetime", "value": ...}}}.
// Fails the test (and returns an empty object) when the file cannot be read.
QJsonObject readSpreadsheet(const QString &path);

// The text of a PDF file, page by page as pdftotext lays it out (pages split at form feeds).
QStringList pdfPages(const QString &path);

// Saves the pages of a PDF as PNG files <folder>/<name>-<n>.png when KOVAL_SCREENSHOTS is
// set (pdftoppm), for looking at them.
void savePdfPictures(const QString &pdf, const QString &name);

// A GeoJSON file read with python3's json module and checked against RFC 7946's rules for
// points: {"errors": [rules broken], "features": [{"id", "coordinates": [lon, lat],
// "properties"}]}. Fails the test (and returns an empty object) when it cannot be read.
QJsonObject readGeoJson(const QString &path);

// What GDAL's ogrinfo reads in a vector file: every layer and feature with its fields and
// geometry (ogrinfo -ro -al); empty when it cannot read it.
QString ogrInfo(const QString &path);
