-- Schema KOVAL_PEC: ranchers, rural properties with their distances, block history,
-- documents and monitoring requests, cattle purchase orders and their parameters.
-- Keys are drawn by the programs from the sequences when a row is started, never on insert.

CREATE SEQUENCE koval_pec.sq_propriedade_rural;
CREATE SEQUENCE koval_pec.sq_propriedade_rural_distancia;
CREATE SEQUENCE koval_pec.sq_hist_bloqueio_propriedade;
CREATE SEQUENCE koval_pec.sq_propriedade_rural_doctos;
CREATE SEQUENCE koval_pec.sq_ordem_compra_monitoramento;
CREATE SEQUENCE koval_pec.sq_ordem_compra_gado;

-- A rancher is an entity with the rancher role and a row here. CPF_CNPJ is kept formatted.
CREATE TABLE koval_pec.pecuarista (
    id_entidade   bigint PRIMARY KEY REFERENCES koval_ven.entidade (id_entidade),
    possui_cnpj   integer NOT NULL DEFAULT 0 CHECK (possui_cnpj IN (0, 1)),
    cpf_cnpj      varchar(18),
    id_integracao varchar(100)
);

CREATE TABLE koval_pec.propriedade_rural (
    id_propriedade_rural      bigint PRIMARY KEY,
    id_entidade               bigint NOT NULL REFERENCES koval_ven.entidade (id_entidade),
    inscricao_produtor        varchar(30),
    descricao                 varchar(100) NOT NULL,
    cep                       varchar(9),
    endereco                  varchar(60),
    numero                    varchar(20),
    bairro                    varchar(60),
    telefone                  varchar(30),
    roteiro                   text,
    observacao                text,
    aliquota_funrural         numeric(7, 4),
    habilitado_ue             integer NOT NULL DEFAULT 0 CHECK (habilitado_ue IN (0, 1)),
    nirf                      varchar(30),
    incra                     varchar(30),
    area_propriedade          numeric(15, 3),
    tipo_estabelecimento      varchar(1) CHECK (tipo_estabelecimento IN ('C', 'O')),
    latitude                  varchar(30),
    longitude                 varchar(30),
    municipio_proximo         varchar(100),
    acesso_propriedade        varchar(250),
    classificacao_produtor    varchar(30),
    curral_apartacao          integer NOT NULL DEFAULT 0 CHECK (curral_apartacao IN (0, 1)),
    embarcadouro              integer NOT NULL DEFAULT 0 CHECK (embarcadouro IN (0, 1)),
    conchos                   integer NOT NULL DEFAULT 0 CHECK (conchos IN (0, 1)),
    insumos                   integer NOT NULL DEFAULT 0 CHECK (insumos IN (0, 1)),
    silos                     integer NOT NULL DEFAULT 0 CHECK (silos IN (0, 1)),
    maquinas_equipamento      integer NOT NULL DEFAULT 0 CHECK (maquinas_equipamento IN (0, 1)),
    dejetos                   integer NOT NULL DEFAULT 0 CHECK (dejetos IN (0, 1)),
    suinocultura              integer NOT NULL DEFAULT 0 CHECK (suinocultura IN (0, 1)),
    brete_contentacao         integer NOT NULL DEFAULT 0 CHECK (brete_contentacao IN (0, 1)),
    instalacao_confinamento   integer NOT NULL DEFAULT 0 CHECK (instalacao_confinamento IN (0, 1)),
    balanca                   integer NOT NULL DEFAULT 0 CHECK (balanca IN (0, 1)),
    farmacia_veterinaria      integer NOT NULL DEFAULT 0 CHECK (farmacia_veterinaria IN (0, 1)),
    fabrica_racao             integer NOT NULL DEFAULT 0 CHECK (fabrica_racao IN (0, 1)),
    escritorio                integer NOT NULL DEFAULT 0 CHECK (escritorio IN (0, 1)),
    coletores_lixo            integer NOT NULL DEFAULT 0 CHECK (coletores_lixo IN (0, 1)),
    avicultura                integer NOT NULL DEFAULT 0 CHECK (avicultura IN (0, 1)),
    pecuaria_cria             integer NOT NULL DEFAULT 0 CHECK (pecuaria_cria IN (0, 1)),
    pecuaria_recria           integer NOT NULL DEFAULT 0 CHECK (pecuaria_recria IN (0, 1)),
    pecuaria_engorda          integer NOT NULL DEFAULT 0 CHECK (pecuaria_engorda IN (0, 1)),
    pecuaria_leite            integer NOT NULL DEFAULT 0 CHECK (pecuaria_leite IN (0, 1)),
    criacao_alimentacao       varchar(1) CHECK (criacao_alimentacao IN ('I', 'S', 'E')),
    pastagem                  varchar(1024),
    tipos_aguada              varchar(1024),
    tipos_rocada              varchar(1) CHECK (tipos_rocada IN ('M', 'E', 'H', 'O')),
    destino_animal_morto      varchar(1) CHECK (destino_animal_morto IN ('C', 'E', 'O')),
    destino_morto_outros      varchar(500),
    numero_car                varchar(100),
    numero_titulo             varchar(60),
    cnpj_propriedade          varchar(18),
    caepf                     varchar(20),
    numero_adepara            varchar(20),
    numero_inscricao_fundepec varchar(30),
    ccir                      varchar(30),
    numero_matricula          varchar(30),
    codigo_fazenda_integracao varchar(100),
    id_integracao_vinculo     varchar(100)
);
-- A rancher's properties in the order of the register's list.
CREATE INDEX propriedade_rural_entidade ON koval_pec.propriedade_rural (id_entidade, descricao, id_propriedade_rural);
CREATE INDEX propriedade_rural_car ON koval_pec.propriedade_rural (numero_car);
CREATE INDEX propriedade_rural_cep ON koval_pec.propriedade_rural (cep);

-- Distances belong to the property and go with it.
CREATE TABLE koval_pec.propriedade_rural_distancia (
    id_propriedade_rural_distancia bigint PRIMARY KEY,
    id_propriedade_rural bigint NOT NULL
        REFERENCES koval_pec.propriedade_rural (id_propriedade_rural) ON DELETE CASCADE,
    codigo_empresa       integer NOT NULL REFERENCES koval_fis.empresa (codigo_empresa),
    distancia_asfalto    numeric(9, 2) NOT NULL CHECK (distancia_asfalto >= 0),
    distancia_terra      numeric(9, 2) NOT NULL CHECK (distancia_terra >= 0),
    CONSTRAINT propriedade_rural_distancia_unica UNIQUE (id_propriedade_rural, codigo_empresa)
);

-- Block history is kept: a property with history cannot be deleted. DATA keeps milliseconds
-- so that two actions within one second still leave one newest row; the unique index keeps
-- the newest row unambiguous.
CREATE TABLE koval_pec.historico_bloqueio_propriedade (
    sequencial_historico_bloqueio bigint PRIMARY KEY,
    id_propriedade_rural bigint NOT NULL
        REFERENCES koval_pec.propriedade_rural (id_propriedade_rural),
    data                 timestamp(3) NOT NULL,
    tipo                 varchar(1) NOT NULL CHECK (tipo IN ('B', 'D')),
    motivo               varchar(500),
    usuario              varchar(60) NOT NULL
);
CREATE UNIQUE INDEX historico_bloqueio_propriedade_data
    ON koval_pec.historico_bloqueio_propriedade (id_propriedade_rural, data);

-- Vocabulary of document types and subtypes of the traceability platform.
CREATE TABLE koval_pec.tipo_doc_propriedade_smgeo (
    codigo    integer PRIMARY KEY,
    descricao varchar(100) NOT NULL,
    ativo     integer NOT NULL DEFAULT 1 CHECK (ativo IN (0, 1))
);
CREATE TABLE koval_pec.subtipo_doc_propriedade_smgeo (
    codigo      integer PRIMARY KEY,
    codigo_tipo integer NOT NULL REFERENCES koval_pec.tipo_doc_propriedade_smgeo (codigo),
    descricao   varchar(100) NOT NULL,
    ativo       integer NOT NULL DEFAULT 1 CHECK (ativo IN (0, 1))
);
CREATE INDEX subtipo_doc_propriedade_smgeo_tipo ON koval_pec.subtipo_doc_propriedade_smgeo (codigo_tipo);

CREATE VIEW koval_pec.v_tipo_doc_propriedade_smgeo AS
SELECT t.codigo, t.descricao
  FROM koval_pec.tipo_doc_propriedade_smgeo t
 WHERE t.ativo = 1;

CREATE VIEW koval_pec.v_subtipo_doc_propried_smgeo AS
SELECT s.codigo, s.descricao, s.codigo_tipo
  FROM koval_pec.subtipo_doc_propriedade_smgeo s
 WHERE s.ativo = 1;

INSERT INTO koval_pec.tipo_doc_propriedade_smgeo (codigo, descricao) VALUES
(1, 'Documentos do Imóvel'),
(2, 'Ambiental'),
(3, 'Sanitário'),
(4, 'Trabalhista'),
(5, 'Outros');
INSERT INTO koval_pec.subtipo_doc_propriedade_smgeo (codigo, codigo_tipo, descricao) VALUES
(101, 1, 'Título / Escritura'),
(102, 1, 'Matrícula do Imóvel'),
(103, 1, 'CCIR'),
(104, 1, 'ITR / NIRF'),
(105, 1, 'Contrato de Arrendamento'),
(201, 2, 'Recibo do CAR'),
(202, 2, 'Licença Ambiental Rural'),
(203, 2, 'Outorga de Uso de Água'),
(204, 2, 'Termo de Compromisso Ambiental'),
(301, 3, 'Ficha Sanitária do Rebanho'),
(302, 3, 'Declaração de Vacinação'),
(401, 4, 'Certidão Negativa de Débitos Trabalhistas');

-- Documents go with the property. Type and subtype are not foreign keys: a document saved
-- without a subtype keeps an empty (or 0) SUB_TIPO.
CREATE TABLE koval_pec.propriedade_rural_documentos (
    id_propriedade_rural_doctos bigint PRIMARY KEY,
    id_propriedade_rural   bigint NOT NULL
        REFERENCES koval_pec.propriedade_rural (id_propriedade_rural) ON DELETE CASCADE,
    descricao              varchar(200),
    tipo                   integer,
    sub_tipo               integer,
    numero                 varchar(60),
    data_validade          pg_catalog.date,
    arquivo                bytea,
    nome_arquivo           varchar(255),
    url_retorno_niceplanet varchar(1000),
    id_integracao          bigint,
    excluido               integer NOT NULL DEFAULT 0 CHECK (excluido IN (0, 1))
);
CREATE INDEX propriedade_rural_documentos_prop
    ON koval_pec.propriedade_rural_documentos (id_propriedade_rural);

CREATE TABLE koval_pec.ordem_compra_gado (
    id_ordem_compra_gado     bigint PRIMARY KEY,
    codigo_empresa           integer NOT NULL REFERENCES koval_fis.empresa (codigo_empresa),
    numero_ordem             varchar(20),
    data_ordem               timestamp(0) NOT NULL,
    id_entidade_proprietario bigint NOT NULL REFERENCES koval_ven.entidade (id_entidade),
    id_propriedade_rural     bigint REFERENCES koval_pec.propriedade_rural (id_propriedade_rural),
    quantidade_animais       integer,
    situacao                 varchar(1) NOT NULL DEFAULT 'A' CHECK (situacao IN ('A', 'F', 'C'))
);
CREATE INDEX ordem_compra_gado_propriedade ON koval_pec.ordem_compra_gado (id_propriedade_rural);
CREATE INDEX ordem_compra_gado_proprietario ON koval_pec.ordem_compra_gado (id_entidade_proprietario);

-- Cattle-purchase parameters of a company, among them its NicePlanet unit and interface.
CREATE TABLE koval_pec.parametro_ordem_compra_gado (
    codigo_empresa                 integer PRIMARY KEY REFERENCES koval_fis.empresa (codigo_empresa),
    categoria_entrada_ct           integer,
    unidade_compra                 varchar(1) CHECK (unidade_compra IN ('A', 'K')),
    visualiza_compra_transferencia integer NOT NULL DEFAULT 0,
    utiliza_liberacao_preco        integer NOT NULL DEFAULT 0,
    programa_bonus                 integer NOT NULL DEFAULT 0,
    valida_cadast_ambiental_rural  integer NOT NULL DEFAULT 0,
    informar_comprador_oc          integer NOT NULL DEFAULT 0,
    controle_desconto              integer NOT NULL DEFAULT 0,
    conta_bancaria_favorecido      integer NOT NULL DEFAULT 0,
    utiliza_fechamento_previsao    integer NOT NULL DEFAULT 0,
    utiliza_integracao_niceplanet  integer NOT NULL DEFAULT 0,
    niceplanet_codigo_unidade      varchar(40),
    visualiza_negociacao_peso_vivo integer NOT NULL DEFAULT 0,
    validar_cota_oc                integer NOT NULL DEFAULT 0,
    validar_cota_metodo            varchar(1),
    cota_abate_data_digitacao      integer NOT NULL DEFAULT 0,
    niceplanet_id_api              bigint REFERENCES koval_mat.integracao_api (id_integracao_api)
);

-- Monitoring requests, for a purchase order or (without one) for a property directly.
CREATE TABLE koval_pec.ordem_compra_monitoramento (
    id_ordem_compra_monitoramento bigint PRIMARY KEY,
    id_ordem_compra_gado          bigint REFERENCES koval_pec.ordem_compra_gado (id_ordem_compra_gado),
    id_propriedade_rural          bigint REFERENCES koval_pec.propriedade_rural (id_propriedade_rural),
    id_solicitacao                varchar(100),
    data_solicitacao              timestamp(0),
    data_conclusao                timestamp(0),
    -- codes of the platform: 0..3 have words, any other is kept as it came
    situacao_solicitacao          integer,
    usuario_solicitacao           varchar(60),
    id_monitoramento              varchar(100),
    situacao_monitoramento        integer,
    mensagem                      text,
    -- the monitoring result as the platform returned it
    bioma                         varchar(4000),
    latitude                      varchar(4000),
    longitude                     varchar(4000),
    coordenadas_alteradas         varchar(4000),
    parecer                       text,
    tipo_monitoramento            varchar(4000),
    data_monitoramento            timestamp(0),
    anotacoes                     text,
    status                        varchar(4000),
    latitude_decimal              varchar(4000),
    longitude_decimal             varchar(4000),
    id_smba                       varchar(4000),
    comercializacao               varchar(4000),
    data_cadastro_partida         timestamp(0),
    usuario_alteracao_pertida     varchar(4000),
    blockchainhash                varchar(4000),
    analise_cartografica_compl    text,
    analise_cartografica_parecer  varchar(4000),
    link_pdf_resultado            varchar(4000)
);
CREATE INDEX ordem_compra_monitoramento_prop
    ON koval_pec.ordem_compra_monitoramento (id_propriedade_rural);
CREATE INDEX ordem_compra_monitoramento_ordem
    ON koval_pec.ordem_compra_monitoramento (id_ordem_compra_gado);

-- PKG_PROPRIEDADE_RURAL_DISTANC.DISTANCIA_PROPRIEDADE_RURAL: the paved ('A') or dirt ('T')
-- road distance of a property to a company; 0 when the property has no distance row for that
-- company (or for another kind), so that sums over both kinds stay numbers. Plain SQL: the
-- property list calls it twice per row, and an SQL function keeps its plan for the whole
-- statement at a lower cost per call than PL/pgSQL.
CREATE FUNCTION koval_pec.pkg_propriedade_rural_distanc__distancia_propriedade_rural(
    p_id_propriedade_rural numeric, p_codigo_empresa numeric, p_tipo text) RETURNS numeric
LANGUAGE sql STABLE
AS $$
SELECT COALESCE((SELECT CASE upper(p_tipo) WHEN 'A' THEN d.distancia_asfalto
                                           WHEN 'T' THEN d.distancia_terra END
                   FROM koval_pec.propriedade_rural_distancia d
                  WHERE d.id_propriedade_rural = p_id_propriedade_rural::bigint
                    AND d.codigo_empresa = p_codigo_empresa::integer), 0)
$$;
