/* The launcher's sections: code with the read-only data and import tables; data; resources; relocations. */
SECTIONS
{
  .text __image_base__ + __section_alignment__ :
  {
    *(.text)
    *(SORT(.text$*))
    *(.text.*)
    /* Our entry point runs these tables: a -1 marker, the entries, a null; aligned first, as
       the code before them ends anywhere and the entries would be padded away from the marker. */
    . = ALIGN(4);
    ___CTOR_LIST__ = .;
    LONG(-1); KEEP(*(.ctors)) KEEP(*(SORT_BY_NAME(.ctors.*))) LONG(0);
    ___DTOR_LIST__ = .;
    LONG(-1); KEEP(*(.dtors)) KEEP(*(SORT_BY_NAME(.dtors.*))) LONG(0);
    /* Read-only data and the import tables share the code's padding: readable and executable,
       never writable (the loader makes the address table writable only while it binds it). */
    . = ALIGN(4);
    *(.rdata)
    *(SORT(.rdata$*))
    /* ld takes the import and address-table directories from these four names (as RVAs). */
    ".idata$2" = ABSOLUTE(. - __image_base__);
    /* Each import library's head, stubs and tail in file-name order: descriptors, names... */
    KEEP(SORT(*)(.idata$2))
    KEEP(SORT(*)(.idata$3))
    LONG(0); LONG(0); LONG(0); LONG(0); LONG(0); /* the null descriptor */
    ".idata$4" = ABSOLUTE(. - __image_base__);
    KEEP(SORT(*)(.idata$4))
    ".idata$5" = ABSOLUTE(. - __image_base__);
    __IAT_start__ = .;
    KEEP(SORT(*)(.idata$5))
    __IAT_end__ = .;
    ".idata$6" = ABSOLUTE(. - __image_base__);
    KEEP(SORT(*)(.idata$6))
    KEEP(SORT(*)(.idata$7))
    /* The runtime's pseudo-relocations, which our entry point never applies: the build
       checks after the link that there are none. */
    __rt_psrelocs_start = .;
    KEEP(*(.rdata_runtime_pseudo_reloc))
    __rt_psrelocs_end = .;
    __rt_psrelocs_size = ABSOLUTE(__rt_psrelocs_end - __rt_psrelocs_start);
  }
  /* Initialised and zeroed data in one section: a sixth would push the headers past 512 bytes. */
  .data BLOCK(__section_alignment__) : { *(.data) *(SORT(.data$*)) *(.bss) *(COMMON) }
  .rsrc BLOCK(__section_alignment__) : SUBALIGN(4) { KEEP(*(.rsrc)) KEEP(*(SORT(.rsrc$*))) }
  /* Last: ld fills it in after the layout, so its size moves nothing else. */
  .reloc BLOCK(__section_alignment__) : { *(.reloc) }
  /DISCARD/ : { *(.drectve) *(.debug$*) *(.note.GNU-stack) *(.gnu.lto_*) }
}
