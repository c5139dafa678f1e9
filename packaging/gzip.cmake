# cmake -DINPUT=file -DOUTPUT=file.gz -P gzip.cmake
# A plain gzip stream of one file, at the best compression. Run it with
# SOURCE_DATE_EPOCH=0 so that no time goes into the header, as gzip -n does.
file(ARCHIVE_CREATE OUTPUT "${OUTPUT}" PATHS "${INPUT}" FORMAT raw COMPRESSION GZip
     COMPRESSION_LEVEL 9)
